/*
 * Builds the HTML bodies of the summary and detail report pages from the web (http) and mail log
 * tables. Each page is a list of Table values, each pairing a writeTable layout with the parts of
 * one SQL statement, chosen by the request's sections or by a link's detail code. runTables runs
 * each statement and writes its table, with one Prices for the whole body. Tables marked
 * largestFirst are first read into memory and stably sorted by their wide size sum. The web
 * summary can instead be written from rows computed in one scan. buildDetailBodies builds many
 * pages of one code together, running a single statement grouped by key and reading it block by
 * block through BlockRows.
 */
#include "reports/Reports.h"

#include "common/Error.h"
#include "common/Html.h"
#include "common/NameOrder.h"
#include "reports/Charts.h"
#include "reports/DetailPage.h"
#include "reports/ReportSection.h"
#include "reports/SqlFilter.h"
#include "reports/WebSummaryScan.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <algorithm>
#include <set>

namespace zarvum {

namespace {

using Shows = CellSpec::Shows;
using LinkValue = CellSpec::LinkValue;
using Totals = TableSpec::Totals;
using Label = HtmlTable::TotalsLabel;

// ---- shared pieces ---------------------------------------------------------

QString shortDate(const ReportRequest& r, QDate d)
{
    return r.locale.toString(d, QLocale::ShortFormat);
}

// The title goes in unescaped, so it may hold markup; every caller here passes a fixed text.
QString blueHeading(const QString& title)
{
    return QLatin1String("<B style=\"color:#4488dd;\">") + title + QLatin1String("</B>");
}

// The heading of a detail page about one value in the period.
QString detailHeading(const QString& lead, const QString& value, const QString& between, const ReportRequest& r)
{
    // Only the value is escaped, because it comes from a link; lead and between are markup. The
    // closing "</B></div>" means lead must open the div and the B it closes.
    return lead + htmlEscape(value) + between + shortDate(r, r.start) + QLatin1Char('-') + shortDate(r, r.end) +
           QLatin1String("</B></div>");
}

// One table from one statement.
struct Table {
    // Stays -1 for tables that are never written from scanned rows; writeScanned indexes the
    // scanned rows with it, so every web summary table sets it to 0..3.
    int section = -1; // the summary section it shows
    TableSpec layout;
    // Must produce, by alias, every field fieldsOf lists for the layout; sizes come in as the
    // Hi/Lo pair that sizeSum makes.
    QString columns; // the select list
    QString from;
    SqlFilter filter;
    // A detail page about one value: keyFilter compares the expression key
    // with the page's value (its one bind) and picks the page's rows. The
    // pages of many values come from the statement without it, grouped by
    // the key first.
    QString key;
    // Its first bind is the page's value; keyedBodies groups pages by that bind's text to match
    // them with key blocks.
    SqlFilter keyFilter;
    QString groupBy; // empty: no grouping
    // Never empty here: statementOf always appends ORDER BY.
    QString orderBy;
    // The rows are shown largest size first, rows of equal size in the order
    // of the statement. Sorted here: the engine cannot order by a sum that
    // may pass 2^63.
    bool largestFirst = false;
};

// The statement of a table's page, or with byKey the statement of the pages
// of every value of its key at once: the key first, as "zkey", in the select
// list, the grouping and the order, so that each value's rows come together
// and in the order of its own page.
QString statementOf(const Table& t, bool byKey)
{
    // Example for webSitesOf with key Users: byKey gives "SELECT Users AS zkey, zfold(Syte) AS
    // Syte, … FROM http WHERE … GROUP BY Users, zfold(Syte) ORDER BY Users, zfold(Syte)".
    const QString lead = byKey ? t.key + QLatin1String(", ") : QString();
    // With byKey the keyFilter is left out, since every value is wanted; callers must bind
    // t.filter.binds in that case and the binds of filter && keyFilter otherwise, so that the
    // placeholders line up.
    QString sql = QLatin1String("SELECT ") + (byKey ? t.key + QLatin1String(" AS zkey, ") : QString()) + t.columns +
                  QLatin1String(" FROM ") + t.from + (byKey ? t.filter : t.filter && t.keyFilter).whereClause();
    if (!t.groupBy.isEmpty())
        sql += QLatin1String(" GROUP BY ") + lead + t.groupBy;
    return sql + QLatin1String(" ORDER BY ") + lead + t.orderBy;
}

// The result fields that writeTable reads for a layout.
QStringList fieldsOf(const TableSpec& layout)
{
    const TableFields& f = layout.fields;
    // The size field is read as its two halves, named as sizeSum names them, e.g. "SizesHi" and
    // "SizesLo".
    QStringList fields{f.size + QLatin1String("Hi"), f.size + QLatin1String("Lo")};
    if (!f.count.isEmpty())
        fields << f.count;
    for (const CellSpec& c : layout.cells) {
        // A cell's shown field and its link field are both read; in webByLabel they are the same
        // column, and removeDuplicates below keeps one copy.
        for (const QString& field : {c.field, c.linkField}) {
            if (!field.isEmpty())
                fields << field;
        }
        if (c.shows == Shows::DayLabel)
            fields << f.day;
        // Month and year are needed both for month and day labels and for month-pattern links.
        if (c.shows == Shows::MonthLabel || c.shows == Shows::DayLabel || c.linkValue == LinkValue::MonthPattern)
            fields << f.month << f.year;
    }
    // Example for a Users table: SizesHi, SizesLo, Users. The zkey field is not listed, so
    // GroupedRows built from these fields never hold it.
    fields.removeDuplicates();
    return fields;
}

// The rows of a table in memory, in the order it shows them.
GroupedRows readRows(const Table& t, ReportRows& rows)
{
    GroupedRows read;
    read.fields = fieldsOf(t.layout);
    std::vector<std::pair<WideSum, qsizetype>> order;
    // Reads until next() is false; from BlockRows that is the end of the current key block, so
    // only that block is taken.
    while (rows.next()) {
        QVariantList values;
        values.reserve(read.fields.size());
        // Only the listed fields are kept, so a GroupedRowsReader over the result can answer just
        // those.
        for (const QString& field : std::as_const(read.fields))
            values << rows.value(field);
        if (t.largestFirst)
            order.emplace_back(rows.size(t.layout.fields.size), read.rows.size());
        read.rows << values;
    }
    if (!t.largestFirst)
        return read;
    // Stable and descending: sizes 5, 9, 5 at indices 0, 1, 2 give the order 1, 0, 2, so equal
    // sizes keep the statement's order, which is why orderBy still matters.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    GroupedRows inOrder{read.fields, {}};
    inOrder.rows.reserve(read.rows.size());
    for (const auto& [size, row] : order)
        inOrder.rows << std::move(read.rows[row]);
    return inOrder;
}

// Writes one table for one page, with the keyFilter applied; rows stream straight from the
// statement unless they must be sorted first.
void runTable(QString& out, Database& db, const Table& t, Prices& prices, const QLocale& locale)
{
    RowSet rs = db.select(statementOf(t, false), (t.filter && t.keyFilter).binds);
    RowSetRows rows(rs);
    if (!t.largestFirst) {
        writeTable(out, t.layout, rows, prices, locale);
        return;
    }
    // sorted must outlive reader, which reads it by reference.
    const GroupedRows sorted = readRows(t, rows);
    GroupedRowsReader reader(sorted);
    writeTable(out, t.layout, reader, prices, locale);
}

void runTables(QString& out, Database& db, const QList<Table>& tables, const ReportRequest& request)
{
    // One Prices for every table of the body, so each direction's price is read once, at the first
    // cost written; an unreadable price throws from there.
    Prices prices(request);
    for (const Table& t : tables)
        runTable(out, db, t, prices, request.locale);
}

// The tables of the web summary from rows computed in one pass.
void writeScanned(QString& out, const QList<Table>& tables, WebSummaryRows& scanned, const ReportRequest& request)
{
    // Each table is written from the scanned rows of its section, so no statement runs here.
    Prices prices(request);
    for (const Table& t : tables)
        writeTable(out, t.layout, *scanned[size_t(t.section)], prices, request.locale);
}

// Three headers for the label, size and cost cells; width applies to the first column only.
QList<HtmlTable::Header> sizeCostHeaders(const QString& first, const QString& width = {})
{
    return {{first, width}, {QStringLiteral("размер"), {}}, {QStringLiteral("рубли"), {}}};
}

// Four headers, adding the count column between label and size.
QList<HtmlTable::Header> countHeaders(const QString& first, const QString& width = {})
{
    return {{first, width},
            {QStringLiteral("количество"), {}},
            {QStringLiteral("размер"), {}},
            {QStringLiteral("рубли"), {}}};
}

// ---- web -------------------------------------------------------------------

const TableFields kWebFields{QStringLiteral("Sizes")};
// The alias "Sizes" equals kWebFields.size, so fieldsOf and ReportRows::size() find SizesHi and
// SizesLo.
const QString kWebSizes = sizeSum(schema::Sizes, QStringLiteral("Sizes"));

// A web table of one label column with the size linking to a detail page.
Table webByLabel(const QString& title, const QString& header, const QString& column, const QString& code,
                 const SqlFilter& filter)
{
    Table t;
    t.layout.titleHtml = blueHeading(title);
    t.layout.headers = sizeCostHeaders(header);
    // The size cell links to the detail page given by code, passing this row's value of the
    // column.
    t.layout.cells = {{Shows::Field, column}, {Shows::Megabytes, {}, code, LinkValue::Field, column}, {Shows::Cost}};
    t.layout.fields = kWebFields;
    // Host names ignore letter case, so sites are grouped and shown in their
    // case-folded spelling: HTTP://NEWS.EXAMPLE.COM is http://news.example.com.
    const QString key = column == schema::Syte ? QStringLiteral("zfold(Syte)") : column;
    // The key expression keeps the column's name as its alias, e.g. "zfold(Syte) AS Syte", so the
    // cells read it under that name.
    t.columns = key + QLatin1String(" AS ") + column + QLatin1String(", ") + kWebSizes;
    t.from = schema::http;
    t.filter = filter;
    t.groupBy = t.orderBy = key;
    t.largestFirst = true;
    return t;
}

QList<Table> webSummaryTables(const ReportRequest& r)
{
    // Every web summary table shares this filter of period, chosen users and excluded sites.
    const SqlFilter filter = periodFilter(r.start, r.end) && userFilter(schema::Users, r.users) && siteExclusion(r);
    QList<Table> tables;
    if (r.sections[0]) {
        tables << webByLabel(QStringLiteral(" Входящий web трафик по пользователям:"), QStringLiteral("пользователь"),
                             schema::Users, linkCode(DetailPage::WebSitesOfUser), filter);
        // The section is recorded after appending so writeScanned can find this table's scanned
        // rows.
        tables.back().section = 0;
    }
    if (r.sections[1]) {
        tables << webByLabel(QStringLiteral(" Входящий web трафик по IP адресам:"), QStringLiteral("IP адрес"),
                             schema::IPklient, linkCode(DetailPage::WebSitesOfAddress), filter);
        tables.back().section = 1;
    }
    if (r.sections[2]) {
        Table t;
        t.section = 2;
        t.layout.titleHtml = blueHeading(QStringLiteral(" Анализ по месяцам за период:"));
        t.layout.headers = sizeCostHeaders(QStringLiteral("месяц"));
        t.layout.cells = {{Shows::MonthLabel},
                          {Shows::Megabytes, {}, linkCode(DetailPage::WebByDay), LinkValue::MonthPattern},
                          {Shows::Cost}};
        t.layout.fields = kWebFields;
        // The aliases mounth1 and Years are the TableFields defaults, which the month label and
        // month-pattern link read.
        t.columns = QStringLiteral("Month(Datka) AS mounth1, Year(Datka) AS Years, ") + kWebSizes;
        t.from = schema::http;
        t.filter = filter;
        t.groupBy = QStringLiteral("Month(Datka), Year(Datka)");
        t.orderBy = QStringLiteral("Year(Datka), Month(Datka)");
        t.largestFirst = true;
        tables << t;
    }
    if (r.sections[3]) {
        Table t = webByLabel(QStringLiteral(" Лидеры посещаемости:"), QStringLiteral("сайт"), schema::Syte,
                             linkCode(DetailPage::WebSiteAnalysis), filter);
        t.section = 3;
        // The leaders table drops sites with less than one byte and shows no totals.
        t.layout.skipEmpty = true;
        t.layout.totals = Totals::None;
        tables << t;
    }
    return tables;
}

// Sites visited by one user or from one client address.
Table webSitesOf(const QString& column, const QString& value, const ReportRequest& r)
{
    // No user filter: the page's own value narrows the rows through keyFilter instead; the empty
    // title is replaced below.
    Table t = webByLabel({}, QStringLiteral("сайт"), schema::Syte, linkCode(DetailPage::WebSiteAnalysis),
                         periodFilter(r.start, r.end) && siteExclusion(r));
    t.key = column;
    // A key with its equality filter makes this page one that buildDetailBodies builds through
    // keyedBodies.
    t.keyFilter = equalsFilter(column, value);
    t.layout.titleHtml =
        detailHeading(QStringLiteral("<div style=\"color:blue;font-size:16px;\" align=center><B> Посещаемые сайты "),
                      value, QStringLiteral(" за период: "), r);
    t.layout.skipEmpty = true;
    t.layout.totals = Totals::TwoDecimals;
    return t;
}

Table webSiteAnalysis(const QString& site, const ReportRequest& r)
{
    Table t;
    t.layout.titleHtml = detailHeading(QStringLiteral(
                                           "<div style=\"color:blue;font-size:16px;\" align=center><B>Анализ сайта "),
                                       site, QStringLiteral(" за период: "), r);
    // Four headers for the four cells below: date, wrapped URL, size in bytes and cost.
    t.layout.headers = {{QStringLiteral("Дата"), QStringLiteral("15%")},
                        {QStringLiteral("скачанные ссылки"), QStringLiteral("60%")},
                        {QStringLiteral("размер"), QStringLiteral("25%")},
                        {QStringLiteral("рубли"), {}}};
    t.layout.cells = {{Shows::Field, schema::Datka}, {Shows::WrappedUrl, schema::Url}, {Shows::Bytes}, {Shows::Cost}};
    t.layout.fields = kWebFields;
    t.layout.skipEmpty = true;
    t.layout.totals = Totals::TwoDecimals;
    t.layout.totalsLabel = Label::DetailSpan;
    t.columns = QStringLiteral("Users, Datka, Url, ") + kWebSizes;
    t.from = schema::http;
    t.filter = periodFilter(r.start, r.end) && siteExclusion(r);
    // The key is the case-folded site, the same expression the summary groups sites by.
    t.key = QStringLiteral("zfold(Syte)");
    t.keyFilter = siteFilter(site);
    // One row per date, user and URL; this order only settles ties after the largest-first sort.
    t.groupBy = t.orderBy = QStringLiteral("Datka, Users, Url");
    t.largestFirst = true;
    return t;
}

// Traffic per day of the month a pattern names (the whole month, whatever
// the period): one family for web and mail, the mail table adding counts.
Table daysOfMonth(const QString& title, const QList<HtmlTable::Header>& headers, const TableFields& fields,
                  const QString& sums, const QString& table, const SqlFilter& filter)
{
    Table t;
    t.layout.titleHtml = blueHeading(title);
    t.layout.headers = headers;
    t.layout.cells = {{Shows::DayLabel}, {Shows::Megabytes}, {Shows::Cost}};
    // Only mail fields name a count, so mail gets {DayLabel, Count, Megabytes, Cost} to match its
    // four headers, while web keeps three cells.
    if (!fields.count.isEmpty())
        t.layout.cells.insert(1, {Shows::Count});
    t.layout.fields = fields;
    // The day statement names its month "mounths", not the default "mounth1".
    t.layout.fields.month = QStringLiteral("mounths");
    t.layout.totals = Totals::TwoDecimals;
    t.layout.lineBreak = false;
    t.columns = QLatin1String("Day(Datka) AS days, Month(Datka) AS mounths, Year(Datka) AS Years, ") + sums;
    t.from = table;
    t.filter = filter;
    t.groupBy = QStringLiteral("Day(Datka), Month(Datka), Year(Datka)");
    // No largestFirst, so days stay in date order; with no key, these pages are always built one
    // by one.
    t.orderBy = QStringLiteral("Year(Datka), Month(Datka), Day(Datka)");
    return t;
}

Table webDays(const QString& monthPattern, const ReportRequest& r)
{
    Table t = daysOfMonth(QStringLiteral("Интернет трафик по дням:"),
                          sizeCostHeaders(QStringLiteral("месяц"), QStringLiteral("60%")), kWebFields, kWebSizes,
                          schema::http, likeFilter(schema::datatimes, monthPattern, true) && siteExclusion(r));
    t.layout.skipEmpty = true;
    return t;
}

QList<Table> webDetailTables(const ReportRequest& r, const Link& link)
{
    // Each known code gives one table; an unknown code, or a day page with an empty pattern, gives
    // none and so an empty body.
    const std::optional<DetailPage> page = detailPageOf(link.code);
    if (page == DetailPage::WebSitesOfUser)
        return {webSitesOf(schema::Users, link.value, r)};
    if (page == DetailPage::WebSiteAnalysis)
        return {webSiteAnalysis(link.value, r)};
    if (page == DetailPage::WebSitesOfAddress)
        return {webSitesOf(schema::IPklient, link.value, r)};
    if (page == DetailPage::WebByDay && !link.value.isEmpty())
        return {webDays(link.value, r)};
    return {};
}

// ---- mail ------------------------------------------------------------------

const TableFields kMailFields{QStringLiteral("sizemail"), QStringLiteral("kolvo")};
// The aliases sizemail and kolvo equal kMailFields' size and count fields.
const QString kMailSizes = sizeSum(schema::SizeMail, QStringLiteral("sizemail"));

SqlFilter tipFilter(Direction direction)
{
    // The tip column is compared with the Direction's integer value.
    return {QStringLiteral("tip = ?"), {int(direction)}};
}

QString mailColumns(const QString& columns)
{
    return columns + QLatin1String(", Sum(Kolvo) AS kolvo, ") + kMailSizes;
}

// A mail table of mailboxes (and addresses) with their counts, sizes, costs.
Table mailByMailbox(const QString& title, const QString& column, Direction direction, const SqlFilter& filter)
{
    Table t;
    t.layout.titleHtml = blueHeading(title);
    t.layout.headers = countHeaders(QStringLiteral("e-mail"));
    // The count cell links to the mailbox's own page: incoming mail for In, outgoing for Out.
    t.layout.cells = {{Shows::Field, column},
                      {Shows::Count,
                       {},
                       linkCode(direction == Direction::In ? DetailPage::MailToMailbox : DetailPage::MailFromMailbox),
                       LinkValue::Field,
                       column},
                      {Shows::Megabytes},
                      {Shows::Cost}};
    t.layout.fields = kMailFields;
    // The direction picks both the tip filter below and the price applied to costs.
    t.layout.direction = direction;
    t.columns = mailColumns(column);
    t.from = schema::mail;
    t.filter = filter && tipFilter(direction);
    t.groupBy = t.orderBy = column;
    t.largestFirst = true;
    return t;
}

Table mailByMonth(const QString& title, Direction direction, const SqlFilter& filter, bool lineBreak)
{
    Table t;
    t.layout.titleHtml = blueHeading(title);
    t.layout.headers = countHeaders(QStringLiteral("месяц"), QStringLiteral("50%"));
    t.layout.cells = {{Shows::MonthLabel},
                      {Shows::Count},
                      {Shows::Megabytes, {}, linkCode(mailByDay(direction)), LinkValue::MonthPattern},
                      {Shows::Cost}};
    t.layout.fields = kMailFields;
    t.layout.direction = direction;
    t.layout.lineBreak = lineBreak;
    t.columns = QStringLiteral("Month(Datka) AS mounth1, Year(Datka) AS Years, Sum(Kolvo) AS kolvo, ") + kMailSizes;
    t.from = schema::mail;
    t.filter = filter && tipFilter(direction);
    t.groupBy = QStringLiteral("Month(Datka), Year(Datka)");
    t.orderBy = QStringLiteral("Year(Datka), Month(Datka)");
    return t;
}

QList<Table> mailSummaryTables(const ReportRequest& r)
{
    const SqlFilter period = periodFilter(r.start, r.end);
    // Incoming mail is narrowed by recipient, outgoing by sender.
    const SqlFilter toUsers = period && userFilter(schema::ToMail, r.users);
    const SqlFilter fromUsers = period && userFilter(schema::FromMail, r.users);
    QList<Table> tables;
    if (r.sections[0])
        tables << mailByMailbox(QStringLiteral(" Входящая почта:"), schema::ToMail, Direction::In, toUsers);
    if (r.sections[1])
        tables << mailByMailbox(QStringLiteral(" Исходящая почта:"), schema::FromMail, Direction::Out, fromUsers);
    if (r.sections[2]) {
        Table t = mailByMailbox(QStringLiteral("Исходящая почта по IP адресам:"), schema::FromMail, Direction::Out,
                                fromUsers);
        // A fifth header to match the five cells that follow.
        t.layout.headers.prepend({QStringLiteral("IP отправителя"), {}});
        t.layout.cells = {{Shows::Field, schema::IpComp},
                          {Shows::Field, schema::FromMail},
                          {Shows::Count, {}, linkCode(DetailPage::MailFromAddress), LinkValue::Field, schema::IpComp},
                          {Shows::Megabytes},
                          {Shows::Cost}};
        t.layout.totalsLabel = Label::SummarySpan;
        t.columns = mailColumns(QStringLiteral("FromMail, IpComp"));
        // One row per mailbox and address pair, still largest first.
        t.groupBy = t.orderBy = QStringLiteral("FromMail, IpComp");
        tables << t;
    }
    if (r.sections[3]) {
        tables << mailByMonth(QStringLiteral("Входящие письма по месяцам:"), Direction::In, toUsers, false);
        tables << mailByMonth(QStringLiteral("Исходящие письма по месяцам:"), Direction::Out, fromUsers, true);
    }
    return tables;
}

// Mail of one mailbox or address in the period, by the other party.
Table mailCorrespondents(const QString& lead, const QString& between, const QString& partyHeader, const QString& party,
                         const QString& column, Direction direction, const Link& link, const ReportRequest& r)
{
    // The table groups by the other party; only the period filter applies, and direction adds the
    // tip condition and the price.
    Table t = mailByMailbox({}, party, direction, periodFilter(r.start, r.end));
    t.key = column;
    // The page's own mailbox or address is the key, compared with the link's value. Example:
    // MailToMailbox groups incoming mail to link.value by FromMail.
    t.keyFilter = equalsFilter(column, link.value);
    t.layout.titleHtml = detailHeading(lead, link.value, between, r);
    t.layout.headers = countHeaders(partyHeader, QStringLiteral("60%"));
    // Replaces the linked cells: correspondents open no further page, and their text is trimmed.
    t.layout.cells = {{Shows::TrimmedField, party}, {Shows::Count}, {Shows::Megabytes}, {Shows::Cost}};
    t.layout.totals = Totals::TwoDecimals;
    t.layout.lineBreak = false;
    return t;
}

Table mailDays(Direction direction, const QString& monthPattern)
{
    Table t = daysOfMonth((direction == Direction::In ? QStringLiteral("Входящий") : QStringLiteral("Исходящий")) +
                              QStringLiteral(" почтовый трафик по дням:"),
                          countHeaders(QStringLiteral("месяц"), QStringLiteral("50%")), kMailFields,
                          QStringLiteral("Sum(Kolvo) AS kolvo, ") + kMailSizes, schema::mail,
                          likeFilter(schema::datatimes, monthPattern, true) && tipFilter(direction));
    t.layout.direction = direction;
    return t;
}

QList<Table> mailDetailTables(const ReportRequest& r, const Link& link)
{
    const QString sender = QStringLiteral("отправитель письма");
    const QString recipient = QStringLiteral("получатель письма");
    const std::optional<DetailPage> page = detailPageOf(link.code);
    if (page == DetailPage::MailToMailbox)
        return {mailCorrespondents(QStringLiteral("<div style=\"color:blue;font-size:16px;\" align=center><B>Входящая "
                                                  "почта на ящик: "),
                                   QStringLiteral(" за: "), sender, schema::FromMail, schema::ToMail, Direction::In,
                                   link, r)};
    if (page == DetailPage::MailFromMailbox)
        return {mailCorrespondents(QStringLiteral("<div style=\"color:blue;font-size:16px;\" align=center> "
                                                  "<B>Исходящая почта из ящика: "),
                                   QStringLiteral(" за: <B style=\"color:blue\">"), recipient, schema::ToMail,
                                   schema::FromMail, Direction::Out, link, r)};
    if (page == DetailPage::MailFromAddress)
        return {mailCorrespondents(QStringLiteral("<div style=\"color:blue;font-size:16px;\" align=center> "
                                                  "<B>Исходящая почта с IP адреса: "),
                                   QStringLiteral(" за: "), recipient, schema::ToMail, schema::IpComp, Direction::Out,
                                   link, r)};
    // Day pages need a pattern; an empty value gives no table.
    if ((page == DetailPage::MailInByDay || page == DetailPage::MailOutByDay) && !link.value.isEmpty())
        return {mailDays(page == DetailPage::MailInByDay ? Direction::In : Direction::Out, link.value)};
    return {};
}

} // namespace

void checkPeriod(QDate start, QDate end)
{
    // An inverted period is rejected only when both dates are valid; invalid dates pass here.
    if (start.isValid() && end.isValid() && start > end) {
        // A fixed format, so the message reads the same whatever the report's locale.
        const QString format = QStringLiteral("dd.MM.yyyy");
        throw Error(
            QStringLiteral("Начало периода %1 позже его конца %2: отчёт не построен. Укажите начало не позже конца.")
                .arg(start.toString(format), end.toString(format)));
    }
}

QString buildSummaryBodyWith(Database& db, const ReportRequest& request, WebSummaryPlan plan)
{
    // Checked before any query, so an inverted period throws without touching the database.
    checkPeriod(request.start, request.end);
    QString body = QStringLiteral("<div style=\"color:red;font-size:16px;\" align=center> <B>Отчеты за период с: ") +
                   shortDate(request, request.start) + QStringLiteral(" по: ") + shortDate(request, request.end) +
                   QLatin1String("</B></div>");
    if (request.charts)
        body += chartsMarkup(request.kind);
    if (request.kind == LogKind::Mail) {
        runTables(body, db, mailSummaryTables(request), request);
        return body;
    }
    const QList<Table> tables = webSummaryTables(request);
    std::optional<WebSummaryRows> scanned;
    // With no web section chosen there is nothing to scan.
    if (plan == WebSummaryPlan::OnePass && !tables.isEmpty())
        scanned = scanWebSummary(db, request);
    // scanWebSummary may return no rows object; then each table runs its own statement.
    if (scanned)
        writeScanned(body, tables, *scanned, request);
    else
        runTables(body, db, tables, request);
    return body;
}

QString buildSummaryBody(Database& db, const ReportRequest& request)
{
    return buildSummaryBodyWith(db, request, WebSummaryPlan::OnePass);
}

// An unknown code yields no tables and so an empty body.
QString buildDetailBody(Database& db, const ReportRequest& request, const Link& link)
{
    checkPeriod(request.start, request.end);
    QString body;
    runTables(body, db, request.kind == LogKind::Web ? webDetailTables(request, link) : mailDetailTables(request, link),
              request);
    return body;
}

namespace {

// The rows of a statement ordered by a key field, read block by block: next()
// stops where the key changes, nextBlock() moves on to the following key.
class BlockRows : public ReportRows {
public:
    // rows must come ordered by keyField, as statementOf with byKey orders them, so that each
    // key's rows are adjacent. m_haveRow: the RowSet stands on a row not yet given out. m_inBlock:
    // next() may still return rows of the current block. m_firstUnread: the block's first row is
    // already fetched and is owed to the next call of next().
    BlockRows(RowSet& rows, QString keyField)
        : m_rows(rows)
        , m_keyField(std::move(keyField))
    {
    }

    // False when no row is left; then key() is meaningless.
    bool nextBlock()
    {
        // Skips whatever is left of the current block. If that stops at a key change, m_haveRow
        // stays true and the current row opens the new block.
        while (m_inBlock && next()) {
        }
        if (!m_haveRow) {
            if (!m_rows.next())
                return false;
            m_haveRow = true;
        }
        // The key is read from the block's first row, which next() returns first without moving.
        m_key = m_rows.value(m_keyField);
        m_inBlock = true;
        m_firstUnread = true;
        return true;
    }
    const QVariant& key() const { return m_key; }

    bool next() override
    {
        if (!m_inBlock)
            return false;
        if (m_firstUnread) {
            m_firstUnread = false;
            return true;
        }
        if (!m_rows.next()) {
            // End of the rows: both this block and any further block end here.
            m_haveRow = m_inBlock = false;
            return false;
        }
        const QVariant k = m_rows.value(m_keyField);
        // Keys match by null-ness and text, so NULL and an empty text are different blocks.
        if (k.isNull() != m_key.isNull() || k.toString() != m_key.toString()) {
            m_inBlock = false;
            return false;
        }
        return true;
    }
    QString text(const QString& field) const override { return m_rows.text(field); }
    qint64 number(const QString& field) const override { return m_rows.number(field); }
    QVariant value(const QString& field) const { return m_rows.value(field); }

private:
    RowSet& m_rows;
    QString m_keyField;
    QVariant m_key;
    bool m_haveRow = false;
    bool m_inBlock = false;
    bool m_firstUnread = false;
};

QString tableBody(const Table& t, ReportRows& rows, const ReportRequest& r)
{
    QString body;
    // A fresh Prices for each page, so every page reads prices at its own first cost.
    Prices prices(r);
    writeTable(body, t.layout, rows, prices, r.locale);
    return body;
}

// The pages of many values whose tables differ only in their heading and in
// the value their key is compared with: one statement grouped by the key, read
// block by block, each block written as the page (or the pages: two spellings
// of one site) whose key value it holds, with that page's own layout.
void keyedBodies(Database& db, const ReportRequest& r, const QList<std::pair<QString, Table>>& pages,
                 const DetailBodySink& sink)
{
    QHash<QString, QList<qsizetype>> pagesOfKey;
    for (qsizetype i = 0; i < pages.size(); ++i)
        pagesOfKey[pages[i].second.keyFilter.binds.value(0).toString()] << i;
    // pages must not be empty, and all pages come from one code; the first page's statement and
    // filter stand for all of them, while each page keeps its own layout.
    const Table& shared = pages.front().second;
    RowSet rs = db.select(statementOf(shared, true), shared.filter.binds);
    BlockRows rows(rs, QStringLiteral("zkey"));
    // Stops early once every page has found its block.
    while (rows.nextBlock() && !pagesOfKey.isEmpty()) {
        // A NULL key is no page: a link carries a text, which the page's
        // condition compares with, and NULL equals nothing.
        if (rows.key().isNull())
            continue;
        const auto found = pagesOfKey.constFind(rows.key().toString());
        // Unwanted blocks are skipped whole by the following nextBlock().
        if (found == pagesOfKey.cend())
            continue;
        // Reads the block once, sorted if the table asks for it, and shares it among that value's
        // pages.
        const GroupedRows block = readRows(shared, rows);
        for (const qsizetype i : *found) {
            // A new reader per page, since reading moves its position.
            GroupedRowsReader reader(block);
            sink(pages[i].first, tableBody(pages[i].second, reader, r));
        }
        pagesOfKey.erase(found);
    }
    // Pages whose value has no rows still get a body: a table with no data rows.
    for (const QList<qsizetype>& left : std::as_const(pagesOfKey)) {
        for (const qsizetype i : left) {
            const GroupedRows none;
            GroupedRowsReader reader(none);
            sink(pages[i].first, tableBody(pages[i].second, reader, r));
        }
    }
}

} // namespace

void buildDetailBodies(Database& db, const ReportRequest& request, const QString& code, const QStringList& values,
                       const DetailBodySink& sink)
{
    QStringList once = values;
    // Each value is built once, and sink is called once for each distinct value.
    once.removeDuplicates();
    // Pages of one keyed table each come from one statement; the others are
    // built one by one.
    QList<std::pair<QString, Table>> keyed;
    for (const QString& value : std::as_const(once)) {
        const Link link{code, value};
        QList<Table> tables = request.kind == LogKind::Web ? webDetailTables(request, link)
                                                           : mailDetailTables(request, link);
        // Only pages with a single keyed table can share a statement: user, address and site pages
        // and the mail correspondent pages. Day pages and unknown codes take the single-page path.
        if (tables.size() == 1 && !tables.front().key.isEmpty())
            keyed.push_back({value, std::move(tables.front())});
        else
            sink(value, buildDetailBody(db, request, link));
    }
    if (!keyed.isEmpty())
        keyedBodies(db, request, keyed, sink);
}

QStringList selectionUsers(Database& db, LogKind kind, QDate start, QDate end)
{
    const SqlFilter period = periodFilter(start, end);
    const auto distinct = [&](const QString& column, const QString& table, const SqlFilter& filter) {
        return scanDistinct(db, column, table, filter);
    };
    QStringList users;
    // Web: the distinct users active in the period.
    if (kind == LogKind::Web) {
        users = distinct(schema::Users, schema::http, period);
    } else {
        // Recipients of incoming mail, then senders of outgoing mail that are
        // not yet listed (exact comparison: "A@x" and "a@x" are two items).
        users = distinct(schema::ToMail, schema::mail, period && tipFilter(Direction::In));
        const std::set<QString> listed(users.cbegin(), users.cend());
        for (const QString& sender : distinct(schema::FromMail, schema::mail, period && tipFilter(Direction::Out))) {
            if (!listed.count(sender))
                users << sender;
        }
    }
    // Sorting at the end means the order in which senders were appended does not show.
    sortNames(users);
    return users;
}

} // namespace zarvum

#include "reports/Reports.h"

#include "common/Error.h"
#include "reports/Charts.h"
#include "reports/ReportSection.h"
#include "reports/SqlFilter.h"
#include "reports/WebSummaryScan.h"
#include "store/Database.h"
#include "viewer/Html.h"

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

QString blueHeading(const QString& title)
{
    return QLatin1String("<B style=\"color:#4488dd;\">") + title + QLatin1String("</B>");
}

// The heading of a detail page about one value in the period.
QString detailHeading(const QString& lead, const QString& value, const QString& between, const ReportRequest& r)
{
    return lead + htmlEscape(value) + between + shortDate(r, r.start) + QLatin1Char('-') + shortDate(r, r.end) + QLatin1String("</B></div>");
}

// One table from one statement.
struct Table {
    int section = -1; // the summary section it shows
    TableSpec layout;
    QString select; // up to FROM
    SqlFilter filter;
    QString tail; // GROUP BY and ORDER BY
    // The rows are shown largest size first, rows of equal size in the order
    // of the statement. Sorted here: the engine cannot order by a sum that
    // may pass 2^63.
    bool largestFirst = false;
};

// The result fields that writeTable reads for a layout.
QStringList fieldsOf(const TableSpec& layout)
{
    const TableFields& f = layout.fields;
    QStringList fields{f.size + QLatin1String("Hi"), f.size + QLatin1String("Lo")};
    if (!f.count.isEmpty())
        fields << f.count;
    for (const CellSpec& c : layout.cells) {
        for (const QString& field : {c.field, c.linkField}) {
            if (!field.isEmpty())
                fields << field;
        }
        if (c.shows == Shows::DayLabel)
            fields << f.day;
        if (c.shows == Shows::MonthLabel || c.shows == Shows::DayLabel || c.linkValue == LinkValue::MonthPattern)
            fields << f.month << f.year;
    }
    fields.removeDuplicates();
    return fields;
}

void runTable(QString& out, Database& db, const Table& t, Prices& prices, const QLocale& locale)
{
    RowSet rs = db.select(t.select + t.filter.whereClause() + t.tail, t.filter.binds);
    RowSetRows rows(rs);
    if (!t.largestFirst) {
        writeTable(out, t.layout, rows, prices, locale);
        return;
    }
    GroupedRows sorted;
    sorted.fields = fieldsOf(t.layout);
    std::vector<std::pair<WideSum, qsizetype>> order;
    while (rows.next()) {
        QVariantList values;
        values.reserve(sorted.fields.size());
        for (const QString& field : sorted.fields)
            values << rows.value(field);
        order.emplace_back(rows.size(t.layout.fields.size), sorted.rows.size());
        sorted.rows << values;
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    GroupedRows inOrder{sorted.fields, {}};
    inOrder.rows.reserve(sorted.rows.size());
    for (const auto& [size, row] : order)
        inOrder.rows << std::move(sorted.rows[row]);
    GroupedRowsReader reader(inOrder);
    writeTable(out, t.layout, reader, prices, locale);
}

void runTables(QString& out, Database& db, const QList<Table>& tables, const ReportRequest& request)
{
    Prices prices(request);
    for (const Table& t : tables)
        runTable(out, db, t, prices, request.locale);
}

// The tables of the web summary from rows computed in one pass.
void writeScanned(QString& out, const QList<Table>& tables, WebSummaryRows& scanned, const ReportRequest& request)
{
    Prices prices(request);
    for (const Table& t : tables)
        writeTable(out, t.layout, *scanned[size_t(t.section)], prices, request.locale);
}

QList<HtmlTable::Header> sizeCostHeaders(const QString& first, const QString& width = {})
{
    return {{first, width}, {QStringLiteral("размер"), {}}, {QStringLiteral("рубли"), {}}};
}

QList<HtmlTable::Header> countHeaders(const QString& first, const QString& width = {})
{
    return {{first, width}, {QStringLiteral("количество"), {}}, {QStringLiteral("размер"), {}}, {QStringLiteral("рубли"), {}}};
}

// ---- web -------------------------------------------------------------------

const TableFields kWebFields{QStringLiteral("Sizes")};
const QString kWebSizes = sizeSum(QStringLiteral("Sizes"), QStringLiteral("Sizes"));

// A web table of one label column with the size linking to a detail page.
Table webByLabel(const QString& title, const QString& header, const QString& column, const QString& code, const SqlFilter& filter)
{
    Table t;
    t.layout.titleHtml = blueHeading(title);
    t.layout.headers = sizeCostHeaders(header);
    t.layout.cells = {{Shows::Field, column},
                    {Shows::Megabytes, {}, code, LinkValue::Field, column},
                    {Shows::Cost}};
    t.layout.fields = kWebFields;
    // Host names ignore letter case, so sites are grouped and shown in their
    // case-folded spelling: HTTP://NEWS.EXAMPLE.COM is http://news.example.com.
    const QString key = column == QLatin1String("Syte") ? QStringLiteral("zfold(Syte)") : column;
    t.select = QLatin1String("SELECT ") + key + QLatin1String(" AS ") + column + QLatin1String(", ") + kWebSizes + QLatin1String(" FROM http");
    t.filter = filter;
    t.tail = QLatin1String(" GROUP BY ") + key + QLatin1String(" ORDER BY ") + key;
    t.largestFirst = true;
    return t;
}

QList<Table> webSummaryTables(const ReportRequest& r)
{
    const SqlFilter filter = periodFilter(r.start, r.end) && userFilter(QStringLiteral("Users"), r.users) && siteExclusion(r);
    QList<Table> tables;
    if (r.sections[0]) {
        tables << webByLabel(QStringLiteral(" Входящий web трафик по пользователям:"), QStringLiteral("пользователь"), QStringLiteral("Users"), QStringLiteral("5"), filter);
        tables.back().section = 0;
    }
    if (r.sections[1]) {
        tables << webByLabel(QStringLiteral(" Входящий web трафик по IP адресам:"), QStringLiteral("IP адрес"), QStringLiteral("IPklient"), QStringLiteral("7"), filter);
        tables.back().section = 1;
    }
    if (r.sections[2]) {
        Table t;
        t.section = 2;
        t.layout.titleHtml = blueHeading(QStringLiteral(" Анализ по месяцам за период:"));
        t.layout.headers = sizeCostHeaders(QStringLiteral("месяц"));
        t.layout.cells = {{Shows::MonthLabel}, {Shows::Megabytes, {}, QStringLiteral("8"), LinkValue::MonthPattern}, {Shows::Cost}};
        t.layout.fields = kWebFields;
        t.select = QStringLiteral("SELECT Month(Datka) AS mounth1, Year(Datka) AS Years, ") + kWebSizes + QStringLiteral(" FROM http");
        t.filter = filter;
        t.tail = QStringLiteral(" GROUP BY Month(Datka), Year(Datka) ORDER BY Year(Datka), Month(Datka)");
        t.largestFirst = true;
        tables << t;
    }
    if (r.sections[3]) {
        Table t = webByLabel(QStringLiteral(" Лидеры посещаемости:"), QStringLiteral("сайт"), QStringLiteral("Syte"), QStringLiteral("6"), filter);
        t.section = 3;
        t.layout.skipEmpty = true;
        t.layout.totals = Totals::None;
        tables << t;
    }
    return tables;
}

// Sites visited by one user or from one client address.
Table webSitesOf(const QString& column, const QString& value, const ReportRequest& r)
{
    Table t = webByLabel({}, QStringLiteral("сайт"), QStringLiteral("Syte"), QStringLiteral("6"),
                         periodFilter(r.start, r.end) && equalsFilter(column, value) && siteExclusion(r));
    t.layout.titleHtml = detailHeading(QStringLiteral("<div style=\"color:blue;font-size:16px;\" align=center><B> Посещаемые сайты "), value, QStringLiteral(" за период: "), r);
    t.layout.skipEmpty = true;
    t.layout.totals = Totals::TwoDecimals;
    return t;
}

Table webSiteAnalysis(const QString& site, const ReportRequest& r)
{
    Table t;
    t.layout.titleHtml = detailHeading(QStringLiteral("<div style=\"color:blue;font-size:16px;\" align=center><B>Анализ сайта "), site, QStringLiteral(" за период: "), r);
    t.layout.headers = {{QStringLiteral("Дата"), QStringLiteral("15%")},
                      {QStringLiteral("скачанные ссылки"), QStringLiteral("60%")},
                      {QStringLiteral("размер"), QStringLiteral("25%")},
                      {QStringLiteral("рубли"), {}}};
    t.layout.cells = {{Shows::Field, QStringLiteral("Datka")}, {Shows::WrappedUrl, QStringLiteral("Url")}, {Shows::Bytes}, {Shows::Cost}};
    t.layout.fields = kWebFields;
    t.layout.skipEmpty = true;
    t.layout.totals = Totals::TwoDecimals;
    t.layout.totalsLabel = Label::DetailSpan;
    t.select = QStringLiteral("SELECT Users, Datka, Url, ") + kWebSizes + QStringLiteral(" FROM http");
    t.filter = periodFilter(r.start, r.end) && siteFilter(site) && siteExclusion(r);
    t.tail = QStringLiteral(" GROUP BY Datka, Users, Url ORDER BY Datka, Users, Url");
    t.largestFirst = true;
    return t;
}

// Traffic per day of the month a pattern names (the whole month, whatever
// the period): one family for web and mail, the mail table adding counts.
Table daysOfMonth(const QString& title, const QList<HtmlTable::Header>& headers, const TableFields& fields, const QString& sums, const QString& table,
                  const SqlFilter& filter)
{
    Table t;
    t.layout.titleHtml = blueHeading(title);
    t.layout.headers = headers;
    t.layout.cells = {{Shows::DayLabel}, {Shows::Megabytes}, {Shows::Cost}};
    if (!fields.count.isEmpty())
        t.layout.cells.insert(1, {Shows::Count});
    t.layout.fields = fields;
    t.layout.fields.month = QStringLiteral("mounths");
    t.layout.totals = Totals::TwoDecimals;
    t.layout.lineBreak = false;
    t.select = QLatin1String("SELECT Day(Datka) AS days, Month(Datka) AS mounths, Year(Datka) AS Years, ") + sums + QLatin1String(" FROM ") + table;
    t.filter = filter;
    t.tail = QStringLiteral(" GROUP BY Day(Datka), Month(Datka), Year(Datka) ORDER BY Year(Datka), Month(Datka), Day(Datka)");
    return t;
}

Table webDays(const QString& monthPattern, const ReportRequest& r)
{
    Table t = daysOfMonth(QStringLiteral("Интернет трафик по дням:"), sizeCostHeaders(QStringLiteral("месяц"), QStringLiteral("60%")), kWebFields,
                          kWebSizes, QStringLiteral("http"), likeFilter(QStringLiteral("datatimes"), monthPattern, true) && siteExclusion(r));
    t.layout.skipEmpty = true;
    return t;
}

QList<Table> webDetailTables(const ReportRequest& r, const Link& link)
{
    if (link.code == QLatin1String("5"))
        return {webSitesOf(QStringLiteral("Users"), link.value, r)};
    if (link.code == QLatin1String("6"))
        return {webSiteAnalysis(link.value, r)};
    if (link.code == QLatin1String("7"))
        return {webSitesOf(QStringLiteral("IPklient"), link.value, r)};
    if (link.code == QLatin1String("8") && !link.value.isEmpty())
        return {webDays(link.value, r)};
    return {};
}

// ---- mail ------------------------------------------------------------------

const TableFields kMailFields{QStringLiteral("sizemail"), QStringLiteral("kolvo")};
const QString kMailSizes = sizeSum(QStringLiteral("SizeMail"), QStringLiteral("sizemail"));

SqlFilter tipFilter(int tip)
{
    return {QStringLiteral("tip = ?"), {tip}};
}

QString mailSelect(const QString& columns)
{
    return QLatin1String("SELECT ") + columns + QLatin1String(", Sum(Kolvo) AS kolvo, ") + kMailSizes + QLatin1String(" FROM mail");
}

// A mail table of mailboxes (and addresses) with their counts, sizes, costs.
Table mailByMailbox(const QString& title, const QString& column, int tip, const SqlFilter& filter)
{
    Table t;
    t.layout.titleHtml = blueHeading(title);
    t.layout.headers = countHeaders(QStringLiteral("e-mail"));
    t.layout.cells = {{Shows::Field, column},
                    {Shows::Count, {}, QString::number(tip), LinkValue::Field, column},
                    {Shows::Megabytes},
                    {Shows::Cost}};
    t.layout.fields = kMailFields;
    t.layout.direction = tip == 1 ? QStringLiteral("in") : QStringLiteral("out");
    t.select = mailSelect(column);
    t.filter = filter && tipFilter(tip);
    t.tail = QLatin1String(" GROUP BY ") + column + QLatin1String(" ORDER BY ") + column;
    t.largestFirst = true;
    return t;
}

Table mailByMonth(const QString& title, int tip, const SqlFilter& filter, bool lineBreak)
{
    Table t;
    t.layout.titleHtml = blueHeading(title);
    t.layout.headers = countHeaders(QStringLiteral("месяц"), QStringLiteral("50%"));
    t.layout.cells = {{Shows::MonthLabel}, {Shows::Count}, {Shows::Megabytes, {}, QStringLiteral("4") + QString::number(tip), LinkValue::MonthPattern}, {Shows::Cost}};
    t.layout.fields = kMailFields;
    t.layout.direction = tip == 1 ? QStringLiteral("in") : QStringLiteral("out");
    t.layout.lineBreak = lineBreak;
    t.select = QStringLiteral("SELECT Month(Datka) AS mounth1, Year(Datka) AS Years, Sum(Kolvo) AS kolvo, ") + kMailSizes + QStringLiteral(" FROM mail");
    t.filter = filter && tipFilter(tip);
    t.tail = QStringLiteral(" GROUP BY Month(Datka), Year(Datka) ORDER BY Year(Datka), Month(Datka)");
    return t;
}

QList<Table> mailSummaryTables(const ReportRequest& r)
{
    const SqlFilter period = periodFilter(r.start, r.end);
    const SqlFilter toUsers = period && userFilter(QStringLiteral("ToMail"), r.users);
    const SqlFilter fromUsers = period && userFilter(QStringLiteral("FromMail"), r.users);
    QList<Table> tables;
    if (r.sections[0])
        tables << mailByMailbox(QStringLiteral(" Входящая почта:"), QStringLiteral("ToMail"), 1, toUsers);
    if (r.sections[1])
        tables << mailByMailbox(QStringLiteral(" Исходящая почта:"), QStringLiteral("FromMail"), 2, fromUsers);
    if (r.sections[2]) {
        Table t = mailByMailbox(QStringLiteral("Исходящая почта по IP адресам:"), QStringLiteral("FromMail"), 2, fromUsers);
        t.layout.headers.prepend({QStringLiteral("IP отправителя"), {}});
        t.layout.cells = {{Shows::Field, QStringLiteral("IpComp")},
                        {Shows::Field, QStringLiteral("FromMail")},
                        {Shows::Count, {}, QStringLiteral("3"), LinkValue::Field, QStringLiteral("IpComp")},
                        {Shows::Megabytes},
                        {Shows::Cost}};
        t.layout.totalsLabel = Label::SummarySpan;
        t.select = mailSelect(QStringLiteral("FromMail, IpComp"));
        t.tail = QStringLiteral(" GROUP BY FromMail, IpComp ORDER BY FromMail, IpComp");
        tables << t;
    }
    if (r.sections[3]) {
        tables << mailByMonth(QStringLiteral("Входящие письма по месяцам:"), 1, toUsers, false);
        tables << mailByMonth(QStringLiteral("Исходящие письма по месяцам:"), 2, fromUsers, true);
    }
    return tables;
}

// Mail of one mailbox or address in the period, by the other party.
Table mailCorrespondents(const QString& lead, const QString& between, const QString& partyHeader, const QString& party,
                         const QString& column, int tip, const Link& link, const ReportRequest& r)
{
    Table t = mailByMailbox({}, party, tip, periodFilter(r.start, r.end) && equalsFilter(column, link.value));
    t.layout.titleHtml = detailHeading(lead, link.value, between, r);
    t.layout.headers = countHeaders(partyHeader, QStringLiteral("60%"));
    t.layout.cells = {{Shows::TrimmedField, party}, {Shows::Count}, {Shows::Megabytes}, {Shows::Cost}};
    t.layout.totals = Totals::TwoDecimals;
    t.layout.lineBreak = false;
    return t;
}

Table mailDays(const QString& direction, const QString& monthPattern)
{
    const int tip = direction.toInt();
    Table t = daysOfMonth((tip == 1 ? QStringLiteral("Входящий") : QStringLiteral("Исходящий")) + QStringLiteral(" почтовый трафик по дням:"),
                          countHeaders(QStringLiteral("месяц"), QStringLiteral("50%")), kMailFields, QStringLiteral("Sum(Kolvo) AS kolvo, ") + kMailSizes,
                          QStringLiteral("mail"), likeFilter(QStringLiteral("datatimes"), monthPattern, true) && tipFilter(tip));
    t.layout.direction = tip == 1 ? QStringLiteral("in") : QStringLiteral("out");
    return t;
}

QList<Table> mailDetailTables(const ReportRequest& r, const Link& link)
{
    const QString sender = QStringLiteral("отправитель письма");
    const QString recipient = QStringLiteral("получатель письма");
    if (link.code == QLatin1String("1"))
        return {mailCorrespondents(QStringLiteral("<div style=\"color:blue;font-size:16px;\" align=center><B>Входящая почта на ящик: "), QStringLiteral(" за: "),
                                   sender, QStringLiteral("FromMail"), QStringLiteral("ToMail"), 1, link, r)};
    if (link.code == QLatin1String("2"))
        return {mailCorrespondents(QStringLiteral("<div style=\"color:blue;font-size:16px;\" align=center> <B>Исходящая почта из ящика: "),
                                   QStringLiteral(" за: <B style=\"color:blue\">"), recipient, QStringLiteral("ToMail"), QStringLiteral("FromMail"), 2, link, r)};
    if (link.code == QLatin1String("3"))
        return {mailCorrespondents(QStringLiteral("<div style=\"color:blue;font-size:16px;\" align=center> <B>Исходящая почта с IP адреса: "), QStringLiteral(" за: "),
                                   recipient, QStringLiteral("ToMail"), QStringLiteral("IpComp"), 2, link, r)};
    if ((link.code == QLatin1String("41") || link.code == QLatin1String("42")) && !link.value.isEmpty())
        return {mailDays(link.code.mid(1), link.value)};
    return {};
}

} // namespace

QString buildSummaryBody(Database& db, const ReportRequest& request, WebSummaryPlan plan)
{
    QString body = QStringLiteral("<div style=\"color:red;font-size:16px;\" align=center> <B>Отчеты за период с: ") + shortDate(request, request.start) +
                   QStringLiteral(" по: ") + shortDate(request, request.end) + QLatin1String("</B></div>");
    if (request.charts)
        body += chartsMarkup(request.kind);
    if (request.kind == LogKind::Mail) {
        runTables(body, db, mailSummaryTables(request), request);
        return body;
    }
    const QList<Table> tables = webSummaryTables(request);
    std::optional<WebSummaryRows> scanned;
    if (plan == WebSummaryPlan::OnePass && !tables.isEmpty())
        scanned = scanWebSummary(db, request);
    if (scanned)
        writeScanned(body, tables, *scanned, request);
    else
        runTables(body, db, tables, request);
    return body;
}

QString buildSummaryBody(Database& db, const ReportRequest& request)
{
    return buildSummaryBody(db, request, WebSummaryPlan::OnePass);
}

QString buildDetailBody(Database& db, const ReportRequest& request, const Link& link)
{
    QString body;
    runTables(body, db, request.kind == LogKind::Web ? webDetailTables(request, link) : mailDetailTables(request, link), request);
    return body;
}

namespace {

// The rows of a statement ordered by a key field, read block by block: next()
// stops where the key changes, nextBlock() moves on to the following key.
class BlockRows : public ReportRows {
public:
    BlockRows(RowSet& rows, QString keyField)
        : m_rows(rows), m_keyField(std::move(keyField)) {}

    // False when no row is left; then key() is meaningless.
    bool nextBlock()
    {
        while (m_inBlock && next()) {
        }
        if (!m_haveRow) {
            if (!m_rows.next())
                return false;
            m_haveRow = true;
        }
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
            m_haveRow = m_inBlock = false;
            return false;
        }
        const QVariant k = m_rows.value(m_keyField);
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
    Prices prices(r);
    writeTable(body, t.layout, rows, prices, r.locale);
    return body;
}

QString emptyTableBody(const Table& t, const ReportRequest& r)
{
    const GroupedRows none;
    GroupedRowsReader rows(none);
    return tableBody(t, rows, r);
}

// Sites of each user (or client address): one statement grouped by the value
// and the site, ordered so that each value's rows come as its page shows them.
void sitesOfBodies(Database& db, const ReportRequest& r, const QString& column, const QStringList& values, const DetailBodySink& sink)
{
    QSet<QString> wanted(values.cbegin(), values.cend());
    const SqlFilter filter = periodFilter(r.start, r.end) && siteExclusion(r);
    RowSet rs = db.select(QLatin1String("SELECT ") + column + QLatin1String(", Syte, Sum(Sizes) AS Sizes FROM http") + filter.whereClause() +
                              QLatin1String(" GROUP BY ") + column + QLatin1String(", Syte ORDER BY ") + column + QLatin1String(", Sum(Sizes) DESC, Syte"),
                          filter.binds);
    BlockRows rows(rs, column);
    while (rows.nextBlock()) {
        // A NULL value is no page: the link of a NULL cell carries "", which
        // selects the rows holding the empty text.
        if (rows.key().isNull())
            continue;
        const QString value = rows.key().toString();
        if (!wanted.remove(value))
            continue;
        sink(value, tableBody(webSitesOf(column, value, r), rows, r));
    }
    for (const QString& value : std::as_const(wanted))
        sink(value, emptyTableBody(webSitesOf(column, value, r), r));
}

QString lowerAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

bool isAsciiText(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Text of a group field for ordering as the engine does: NULL first, then by
// the UTF-8 bytes.
struct SortText {
    bool null = true;
    QByteArray bytes;
    explicit SortText(const QVariant& v)
        : null(v.isNull()), bytes(v.isNull() ? QByteArray() : v.toString().toUtf8()) {}
    friend bool operator<(const SortText& a, const SortText& b)
    {
        if (a.null != b.null)
            return a.null;
        return a.bytes < b.bytes;
    }
};

// One site analysis page gathered from several sites that contain its value.
struct MergedSitePage {
    QString value;
    int contributors = 0; // sites whose value contains the page's value
    int contributorsLeft = 0;
    bool done = false;
    bool exact = true; // false: a sum the merge cannot reproduce; the page's own statement runs
    QHash<QString, qsizetype> index;
    QList<QVariantList> rows; // Datka, Users, Url, Sizes
};

QString groupKey(const QVariantList& row)
{
    QString key;
    for (int i = 0; i < 3; ++i) {
        const QString t = row[i].toString();
        key += row[i].isNull() ? QStringLiteral("n") : QString::number(t.size()) + QLatin1Char(':') + t;
        key += QLatin1Char('|');
    }
    return key;
}

// Site analysis pages: the rows of a page are those whose site contains the
// page's value, letter case ignored as the page's LIKE ignores it. The groups
// of one statement (per site, date, user and address) are handed to every
// page whose value the site contains; a page fed by one site takes them in
// the statement's order, a page fed by several merges and sorts them as the
// engine would.
void siteAnalysisBodies(Database& db, const ReportRequest& r, QStringList values, const DetailBodySink& sink)
{
    values.removeDuplicates();
    const SqlFilter filter = periodFilter(r.start, r.end) && siteExclusion(r);

    QStringList sites;
    {
        RowSet distinct = db.select(QLatin1String("SELECT DISTINCT Syte FROM http") + filter.whereClause(), filter.binds);
        while (distinct.next()) {
            if (!distinct.isNull(QStringLiteral("Syte")))
                sites << distinct.text(QStringLiteral("Syte"));
        }
    }
    QStringList lowered, folded;
    for (const QString& s : std::as_const(sites)) {
        lowered << lowerAscii(s);
        folded << lowerAscii(s.toCaseFolded());
    }
    QHash<QString, QList<qsizetype>> pagesOfSite;
    QList<MergedSitePage> pages(values.size());
    for (qsizetype p = 0; p < values.size(); ++p) {
        pages[p].value = values[p];
        const bool ascii = isAsciiText(values[p]);
        const QString needle = ascii ? lowerAscii(values[p]) : lowerAscii(values[p].toCaseFolded());
        const QStringList& haystack = ascii ? lowered : folded;
        for (qsizetype i = 0; i < sites.size(); ++i) {
            if (haystack[i].contains(needle)) {
                pagesOfSite[sites[i]] << p;
                ++pages[p].contributors;
            }
        }
        pages[p].contributorsLeft = pages[p].contributors;
    }

    const auto finish = [&](MergedSitePage& page) {
        if (!page.exact) {
            sink(page.value, buildDetailBody(db, r, Link{QStringLiteral("6"), page.value}));
        } else {
            std::vector<std::pair<std::array<SortText, 3>, qsizetype>> order;
            order.reserve(size_t(page.rows.size()));
            for (qsizetype i = 0; i < page.rows.size(); ++i)
                order.push_back({{SortText(page.rows[i][0]), SortText(page.rows[i][1]), SortText(page.rows[i][2])}, i});
            const auto size = [&](qsizetype i) { return page.rows[i][3]; };
            std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
                const QVariant sa = size(a.second), sb = size(b.second);
                if (sa.isNull() != sb.isNull())
                    return sb.isNull(); // NULL sums last in descending order
                if (!sa.isNull() && sa.toLongLong() != sb.toLongLong())
                    return sa.toLongLong() > sb.toLongLong();
                return a.first < b.first;
            });
            GroupedRows merged{{QStringLiteral("Datka"), QStringLiteral("Users"), QStringLiteral("Url"), QStringLiteral("Sizes")}, {}};
            merged.rows.reserve(page.rows.size());
            for (const auto& o : order)
                merged.rows << page.rows[o.second];
            GroupedRowsReader rows(merged);
            sink(page.value, tableBody(webSiteAnalysis(page.value, r), rows, r));
        }
        page.rows.clear();
        page.index.clear();
        page.done = true;
    };

    RowSet rs = db.select(QStringLiteral("SELECT Syte, Datka, Users, Url, Sum(Sizes) AS Sizes FROM http") + filter.whereClause() +
                              QStringLiteral(" GROUP BY Syte, Datka, Users, Url ORDER BY Syte, Sum(Sizes) DESC, Datka, Users, Url"),
                          filter.binds);
    BlockRows rows(rs, QStringLiteral("Syte"));
    GroupedRows block{{QStringLiteral("Datka"), QStringLiteral("Users"), QStringLiteral("Url"), QStringLiteral("Sizes")}, {}};
    while (rows.nextBlock()) {
        if (rows.key().isNull())
            continue;
        const auto targets = pagesOfSite.constFind(rows.key().toString());
        if (targets == pagesOfSite.cend())
            continue;
        block.rows.clear();
        while (rows.next())
            block.rows << QVariantList{rows.value(QStringLiteral("Datka")), rows.value(QStringLiteral("Users")), rows.value(QStringLiteral("Url")),
                                       rows.value(QStringLiteral("Sizes"))};
        for (const qsizetype p : *targets) {
            MergedSitePage& page = pages[p];
            if (page.done)
                continue;
            if (page.contributors == 1) {
                // The page's only site: its rows are already in the page's order.
                GroupedRowsReader reader(block);
                sink(page.value, tableBody(webSiteAnalysis(page.value, r), reader, r));
                page.contributorsLeft = 0;
                page.done = true;
                continue;
            }
            for (const QVariantList& row : std::as_const(block.rows)) {
                if (!page.exact)
                    break;
                const QVariant& add = row[3];
                if (!add.isNull() && add.typeId() != QMetaType::LongLong && add.typeId() != QMetaType::Int) {
                    page.exact = false;
                    break;
                }
                const QString key = groupKey(row);
                const auto found = page.index.constFind(key);
                if (found == page.index.cend()) {
                    page.index.insert(key, page.rows.size());
                    page.rows << row;
                    continue;
                }
                QVariant& sum = page.rows[*found][3];
                if (add.isNull())
                    continue;
                qint64 total = 0;
                if (sum.isNull())
                    sum = add;
                else if (__builtin_add_overflow(sum.toLongLong(), add.toLongLong(), &total))
                    page.exact = false;
                else
                    sum = QVariant(qlonglong(total));
            }
            if (!page.exact) {
                page.rows.clear();
                page.index.clear();
            }
            if (--page.contributorsLeft == 0)
                finish(page);
        }
    }
    // Pages without a site in the period are empty; a page whose sites did
    // not all come (the table changed between the two statements) runs its
    // own statement.
    for (MergedSitePage& page : pages) {
        if (page.done)
            continue;
        if (page.contributors == 0)
            sink(page.value, emptyTableBody(webSiteAnalysis(page.value, r), r));
        else
            sink(page.value, buildDetailBody(db, r, Link{QStringLiteral("6"), page.value}));
    }
}

} // namespace

void buildDetailBodies(Database& db, const ReportRequest& request, const QString& code, const QStringList& values, const DetailBodySink& sink)
{
    if (request.kind == LogKind::Web && (code == QLatin1String("5") || code == QLatin1String("7"))) {
        sitesOfBodies(db, request, code == QLatin1String("5") ? QStringLiteral("Users") : QStringLiteral("IPklient"), values, sink);
        return;
    }
    if (request.kind == LogKind::Web && code == QLatin1String("6")) {
        siteAnalysisBodies(db, request, values, sink);
        return;
    }
    QStringList once = values;
    once.removeDuplicates();
    for (const QString& value : std::as_const(once))
        sink(value, buildDetailBody(db, request, Link{code, value}));
}

QStringList selectionUsers(Database& db, LogKind kind, QDate start, QDate end)
{
    const SqlFilter period = periodFilter(start, end);
    const auto distinct = [&](const QString& column, const QString& table, const SqlFilter& filter) { return scanDistinct(db, column, table, filter); };
    QStringList users;
    if (kind == LogKind::Web) {
        users = distinct(QStringLiteral("Users"), QStringLiteral("http"), period);
    } else {
        // Recipients of incoming mail, then senders of outgoing mail that are
        // not yet listed (exact comparison: "A@x" and "a@x" are two items).
        users = distinct(QStringLiteral("ToMail"), QStringLiteral("mail"), period && tipFilter(1));
        const std::set<QString> listed(users.cbegin(), users.cend());
        for (const QString& sender : distinct(QStringLiteral("FromMail"), QStringLiteral("mail"), period && tipFilter(2))) {
            if (!listed.count(sender))
                users << sender;
        }
    }
    // The order of a sorted list widget: plain, case-sensitive comparison.
    std::sort(users.begin(), users.end());
    return users;
}

} // namespace zarvum

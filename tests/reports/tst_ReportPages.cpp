/*
 * Tests the HTML summary and detail report pages for web and mail traffic by building them from a
 * small database and comparing their text with expected HTML rows. `initTestCase` fills one shared
 * database in a temporary directory. Most tests read that database through `webRequest()` or
 * `mailRequest()`, then change single fields such as the sections, the period, the users or the
 * exclusion list. `rowsAfter` cuts the data and totals rows of one table out of a page, so each
 * data row states the exact expected cells, built with `row` and `anchor`. Tests that need unusual
 * data, such as huge sizes, mixed-case host names or sums past the 64-bit range, open their own
 * throwaway database.
 */
#include "common/Error.h"
#include "reports/Reports.h"
#include "reports/WebSummaryScan.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zarvum;

namespace {

// Opening tag that every report table is expected to start with, exactly as the pages write it,
// double blank included.
const QString kTable = QStringLiteral("<Table width=100% border=1  cellpadding=0 cellspacing=0>");
// Header row of the web tables: the first caption comes from `arg()`, then the size and rubles
// captions.
const QString kWebHeader = QStringLiteral(
    "<tr align=center bgcolor=\"#ffffcc\"><td>%1</td><td>размер</td><td>рубли</td></tr>");
// Start of the totals row of a summary table, up to the cell holding the total size.
const QString kTotals = QStringLiteral("<tr align=center><td><B>Итого:</B></td><td>");

// Thin wrapper so the fill functions below read as one call per log row; the size is in bytes.
void addWeb(Database& db, QDate day, const QString& ip, const QString& user, const QString& url, const QString& site,
            qint64 size)
{
    test::insertWeb(db, day, ip, user, url, site, size);
}

// In the expectations, `tip` 1 rows land in the incoming tables and `tip` 2 rows in the outgoing
// ones, and `count` is the number of letters one row stands for.
void addMail(Database& db, int tip, QDate day, const QString& from, const QString& to, qint64 size, const QString& ip,
             int count = 1)
{
    test::insertMail(db, tip, day, from, to, size, ip, count);
}

const QString kLongUrl = QStringLiteral("http://a.com/") + QString(41, QLatin1Char('p')) + QStringLiteral("tail&more");

// Three users, two client addresses, two months, one site for the exclusion
// list (http://ADS.com), one site without traffic, rows on both period days
// and one day outside each end.
void fillWeb(Database& db)
{
    // Sizes are whole or half megabytes, so the expected MB columns are short exact decimals:
    // 1048576 bytes is 1,0000 and 524288 is 0,5000.
    addWeb(db, QDate(2007, 1, 1), "10.0.0.2", "bob", "http://b.com/start", "http://b.com", 1048576);
    addWeb(db, QDate(2007, 1, 5), "10.0.0.1", "alice", "http://a.com/index.html", "http://a.com", 1048576);
    // The only row of the site the exclusion list removes. It is stored with an upper-case host
    // while the list holds it in lower case.
    addWeb(db, QDate(2007, 1, 10), "10.0.0.1", "alice", "http://ADS.com/banner", "http://ADS.com", 3145728);
    addWeb(db, QDate(2007, 2, 6), "10.0.0.1", "alice", "http://b.com/", "http://b.com", 524288);
    addWeb(db, QDate(2007, 2, 7), "10.0.0.2", "bob", kLongUrl, "http://a.com", 2097152);
    // User name and URL carry HTML special characters, so pages must escape them in cells and
    // percent-encode them in links.
    addWeb(db, QDate(2007, 2, 8), "10.0.0.2", "<b>x</b>", "http://q.com/?a=1&b=<2>\"'", "http://q.com", 1048576);
    // A 0-byte row: the site never shows up in any page, while bob's user total is unchanged by
    // it.
    addWeb(db, QDate(2007, 2, 9), "10.0.0.2", "bob", "http://zero.com/", "http://zero.com", 0);
    addWeb(db, QDate(2007, 2, 28), "10.0.0.1", "alice", "http://a.com/end", "http://a.com", 524288);
    // The rows of 31.12.2006 and 01.03.2007 lie just outside the 01.01–28.02 period and must not
    // count anywhere.
    addWeb(db, QDate(2006, 12, 31), "10.0.0.1", "alice", "http://a.com/early", "http://a.com", 1048576);
    addWeb(db, QDate(2007, 3, 1), "10.0.0.2", "bob", "http://a.com/late", "http://a.com", 1048576);
}

// Incoming mail for three mailboxes, outgoing from three (alice both sends
// and receives), two sending addresses, two months, a letter of 0 bytes, a
// mailbox with a quote, a sender stored with blanks around it.
void fillMail(Database& db)
{
    addMail(db, 1, QDate(2007, 1, 5), " ext@out.ru ", "alice@x", 129394, "");
    addMail(db, 1, QDate(2007, 1, 6), "other@out.ru", "dave@x", 478570, "");
    // One row standing for two letters. The incoming table shows bob with count 2 and 1,0000 MB.
    addMail(db, 1, QDate(2007, 2, 7), "ext@out.ru", "bob@x", 1048576, "", 2);
    addMail(db, 2, QDate(2007, 1, 8), "alice@x", "ext@out.ru", 2097152, "10.0.0.1");
    addMail(db, 2, QDate(2007, 2, 9), "alice@x", "friend@y", 1048576, "10.0.0.2");
    // A zero-size outgoing letter: unlike web sites, carol keeps a row with 0,0000 MB in the
    // outgoing tables.
    addMail(db, 2, QDate(2007, 2, 10), "carol@x", "ext@out.ru", 0, "10.0.0.2");
    // A mailbox with an apostrophe, shown as &#39; in cells and as %27 in links.
    addMail(db, 2, QDate(2007, 2, 11), "o'hara@x", "ext@out.ru", 524288, "10.0.0.1");
    // Outside the period, so alice's incoming total stays at the 129394 bytes of January (0,1234
    // MB).
    addMail(db, 1, QDate(2007, 3, 1), "ext@out.ru", "alice@x", 1048576, "");
}

// Baseline web request over 01.01–28.02.2007 with all four sections on. At 1,50 rubles a megabyte,
// alice's 5 MB is priced 7,500.
ReportRequest webRequest()
{
    ReportRequest r;
    r.kind = LogKind::Web;
    r.start = QDate(2007, 1, 1);
    r.end = QDate(2007, 2, 28);
    // Includes the user with markup so the summary covers escaping. Any user absent from this list
    // drops out of the summary tables.
    r.users = QStringList{"<b>x</b>", "alice", "bob"};
    r.sections = {true, true, true, true};
    // The leading blank is accepted. `unreadablePriceStopsThePage` shows that blanks inside the
    // number are not.
    r.priceIn = QStringLiteral(" 1,50");
    r.priceOut = QStringLiteral("99,99"); // never used by web pages
    r.siteList = QStringLiteral("http://ads.com;\r\n");
    r.locale = QLocale(QLocale::Russian, QLocale::Russia);
    return r;
}

// Baseline mail request. Incoming megabytes cost 1,00 and outgoing 2,00, so alice's 3 MB sent is
// priced 6,000.
ReportRequest mailRequest()
{
    ReportRequest r;
    r.kind = LogKind::Mail;
    r.start = QDate(2007, 1, 1);
    r.end = QDate(2007, 2, 28);
    // dave only receives and carol only sends. Each appears only in the matching direction's
    // tables.
    r.users = QStringList{"alice@x", "bob@x", "carol@x", "dave@x", "o'hara@x"};
    r.sections = {true, true, true, true};
    r.priceIn = QStringLiteral(" 1,00");
    r.priceOut = QStringLiteral(" 2,00");
    r.locale = QLocale(QLocale::Russian, QLocale::Russia);
    return r;
}

// The data and totals rows of the table that follows the heading.
QStringList rowsAfter(const QString& body, const QString& heading)
{
    const qsizetype at = body.indexOf(heading);
    if (at < 0)
        return {QStringLiteral("heading not found: ") + heading};
    // The search starts after the heading so that a "</Table>" inside the heading text (the
    // outgoing-by-month case) does not end the table early.
    const qsizetype end = body.indexOf(QLatin1String("</Table>"), at + heading.size());
    // When no "</Table>" follows, `end` is -1. The negative length makes `mid` take the rest of
    // the body.
    const QString table = body.mid(at, end - at);
    QStringList rows;
    // Only rows opening with exactly "<tr align=center>" match. Header rows carry a `bgcolor`
    // attribute and are skipped, while the colspan totals rows still match. The lazy `.*?` stops
    // each match at its own "</tr>".
    static const QRegularExpression row(QStringLiteral("<tr align=center>.*?</tr>"));
    for (auto it = row.globalMatch(table); it.hasNext();)
        rows << it.next().captured();
    return rows;
}

// Builds one expected data row. Each argument, a C string or a `QString`, becomes one `<td>` cell
// in order. For example, `row("a", "b")` gives "<tr align=center><td>a</td><td>b</td></tr>".
template <typename... Cells>
QString row(const Cells&... cells)
{
    return QLatin1String("<tr align=center><td>") + QStringList{QString(cells)...}.join(QLatin1String("</td><td>")) +
           QLatin1String("</td></tr>");
}

// Expected link cell text: the `href` holds the link code followed by the percent-encoded value
// (for example "5alice"), and `shown` is the visible number. No closing tag is added, matching the
// pages' text.
QString anchor(const QString& href, const QString& shown)
{
    return QStringLiteral("<a href=\"%1\">%2").arg(href, shown);
}

} // namespace

// Qt Test suite. The slots run in declaration order after `initTestCase`, and `*_data` slots feed
// the rows of their test.
class TstReportPages : public QObject {
    Q_OBJECT
private:
    // Owns the directory of the shared database. It lives as long as the test object, so `m_db`
    // stays valid for every test.
    QTemporaryDir m_dir;
    // Shared database filled once. Tests only read it; data that would change other tests' totals
    // goes into local databases.
    std::unique_ptr<Database> m_db;

private slots:
    void initTestCase()
    {
        // The database file is created inside the temporary directory, so each run starts empty.
        m_db = std::make_unique<Database>(m_dir.filePath("zedezi.mdb"));
        // All fill rows go in one transaction that must be committed before any page is built.
        m_db->beginTransaction();
        fillWeb(*m_db);
        fillMail(*m_db);
        m_db->commit();
    }

    void periodLineAlone_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("web") << int(LogKind::Web);
        QTest::newRow("mail") << int(LogKind::Mail);
    }
    // Runs for both log kinds. With every section off, the body is nothing but the period line,
    // and the dates come out in dd.MM.yyyy form.
    void periodLineAlone()
    {
        QFETCH(int, kind);
        ReportRequest r = webRequest();
        // `webRequest` is reused for mail as well. Only the kind and the empty sections matter for
        // this check.
        r.kind = LogKind(kind);
        r.sections = {};
        QCOMPARE(buildSummaryBody(*m_db, r),
                 QStringLiteral("<div style=\"color:red;font-size:16px;\" align=center> <B>Отчеты за период с: "
                                "01.01.2007 по: 28.02.2007</B></div>"));
    }

    void webSummary_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("exclusion");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QStringList>("rows");
        // Each heading is the section caption, the table tag and the header row together.
        // `rowsAfter` needs all three to find the right table.
        const QString users = QStringLiteral("<B style=\"color:#4488dd;\"> Входящий web трафик по пользователям:</B>") +
                              kTable + kWebHeader.arg("пользователь");
        const QString ips = QStringLiteral("<B style=\"color:#4488dd;\"> Входящий web трафик по IP адресам:</B>") +
                            kTable + kWebHeader.arg("IP адрес");
        const QString months = QStringLiteral("<B style=\"color:#4488dd;\"> Анализ по месяцам за период:</B>") +
                               kTable + kWebHeader.arg("месяц");
        const QString sites = QStringLiteral("<B style=\"color:#4488dd;\"> Лидеры посещаемости:</B>") + kTable +
                              kWebHeader.arg("сайт");

        // Users sorted by size, largest first. alice has 1+3+0,5+0,5 = 5 MB, bob 1+2+0 = 3 MB and
        // the escaped user 1 MB; the 9 MB total costs 13,5. Sizes are padded to 12 characters with
        // four decimals. Row prices show three decimals, while the total drops trailing zeros.
        QTest::newRow("users") << 0 << false << users
                               << QStringList{row("alice", anchor("5alice", "      5,0000"), " 7,500"),
                                              row("bob", anchor("5bob", "      3,0000"), " 4,500"),
                                              row("&lt;b&gt;x&lt;/b&gt;", anchor("5%3Cb%3Ex%3C%2Fb%3E", "      1,0000"),
                                                  " 1,500"),
                                              row("<B>Итого:</B>", "      9,0000", "13,5")};
        // Dropping the 3 MB banner row leaves alice with 2 MB (3,000), below bob's 3 MB. The order
        // flips and the total falls to 6 MB, 9 rubles.
        QTest::newRow("users without excluded site")
            << 0 << true << users
            << QStringList{row("bob", anchor("5bob", "      3,0000"), " 4,500"),
                           row("alice", anchor("5alice", "      2,0000"), " 3,000"),
                           row("&lt;b&gt;x&lt;/b&gt;", anchor("5%3Cb%3Ex%3C%2Fb%3E", "      1,0000"), " 1,500"),
                           row("<B>Итого:</B>", "      6,0000", "9")};
        QTest::newRow("addresses") << 1 << false << ips
                                   << QStringList{row("10.0.0.1", anchor("710.0.0.1", "      5,0000"), " 7,500"),
                                                  row("10.0.0.2", anchor("710.0.0.2", "      4,0000"), " 6,000"),
                                                  row("<B>Итого:</B>", "      9,0000", "13,5")};
        QTest::newRow("addresses without excluded site")
            << 1 << true << ips
            << QStringList{row("10.0.0.2", anchor("710.0.0.2", "      4,0000"), " 6,000"),
                           row("10.0.0.1", anchor("710.0.0.1", "      2,0000"), " 3,000"),
                           row("<B>Итого:</B>", "      6,0000", "9")};
        // January is 1+1+3 = 5 MB and February is 0,5+2+1+0+0,5 = 4 MB. Month names follow the
        // Russian locale, and the link value is an English month abbreviation and year,
        // percent-encoded.
        QTest::newRow("months, largest first")
            << 2 << false << months
            << QStringList{row("Январь 2007", anchor("8Jan%2F2007", "      5,0000"), " 7,500"),
                           row("Февраль 2007", anchor("8Feb%2F2007", "      4,0000"), " 6,000"),
                           row("<B>Итого:</B>", "      9,0000", "13,5")};
        // Without the banner, January has 2 MB, so February now comes first.
        QTest::newRow("months without excluded site")
            << 2 << true << months
            << QStringList{row("Февраль 2007", anchor("8Feb%2F2007", "      4,0000"), " 6,000"),
                           row("Январь 2007", anchor("8Jan%2F2007", "      2,0000"), " 3,000"),
                           row("<B>Итого:</B>", "      6,0000", "9")};
        QTest::newRow("sites, no empty site, no totals")
            << 3 << false << sites
            << QStringList{row("http://a.com", anchor("6http%3A%2F%2Fa.com", "      3,5000"), " 5,250"),
                           row("http://ads.com", anchor("6http%3A%2F%2Fads.com", "      3,0000"), " 4,500"),
                           row("http://b.com", anchor("6http%3A%2F%2Fb.com", "      1,5000"), " 2,250"),
                           row("http://q.com", anchor("6http%3A%2F%2Fq.com", "      1,0000"), " 1,500")};
        QTest::newRow("sites without excluded site")
            << 3 << true << sites
            << QStringList{row("http://a.com", anchor("6http%3A%2F%2Fa.com", "      3,5000"), " 5,250"),
                           row("http://b.com", anchor("6http%3A%2F%2Fb.com", "      1,5000"), " 2,250"),
                           row("http://q.com", anchor("6http%3A%2F%2Fq.com", "      1,0000"), " 1,500")};
    }
    // Turns on exactly one section. It checks that section's rows, that the body ends with the
    // table close and a break, and that the 0-byte site is absent.
    void webSummary()
    {
        QFETCH(int, section);
        QFETCH(bool, exclusion);
        QFETCH(QString, head);
        QFETCH(QStringList, rows);
        ReportRequest r = webRequest();
        r.siteListActive = exclusion;
        r.sections = {};
        r.sections[section] = true;
        const QString body = buildSummaryBody(*m_db, r);
        QVERIFY2(body.contains(head), qPrintable(body));
        QCOMPARE(rowsAfter(body, head), rows);
        QVERIFY(body.endsWith(QLatin1String("</Table><Br>")));
        QVERIFY(!body.contains(QLatin1String("zero.com")));
    }

    void sectionsInOrder()
    {
        // With every section on, the four captions must appear in this order. `users > 0` also
        // proves something, the period line, comes before them.
        const QString body = buildSummaryBody(*m_db, webRequest());
        const qsizetype users = body.indexOf("по пользователям:");
        const qsizetype ips = body.indexOf("по IP адресам:");
        const qsizetype months = body.indexOf("Анализ по месяцам");
        const qsizetype sites = body.indexOf("Лидеры посещаемости:");
        QVERIFY(users > 0 && users < ips && ips < months && months < sites);
    }

    // Expected table endings in page order. The web sites table has no totals row, so only its
    // header end is matched.
    void noUserGivesEmptyTables_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("totals");
        QTest::newRow("web") << int(LogKind::Web)
                             << QStringList{kTotals + "      0,0000</td><td>0</td></tr></Table><Br>",
                                            kTotals + "      0,0000</td><td>0</td></tr></Table><Br>",
                                            kTotals + "      0,0000</td><td>0</td></tr></Table><Br>",
                                            "рубли</td></tr></Table><Br>"};
        // Mail has five tables. The by-address totals row spans two columns. The incoming-by-month
        // table ends "</Table><B" because the outgoing-by-month caption follows it directly.
        QTest::newRow("mail") << int(LogKind::Mail)
                              << QStringList{kTotals + "0</td><td>      0,0000</td><td>0</td></tr></Table><Br>",
                                             kTotals + "0</td><td>      0,0000</td><td>0</td></tr></Table><Br>",
                                             "<tr align=center><td  colspan=\"2\"><B>Итого:</B></td><td>0</td><td>     "
                                             " 0,0000</td><td>0</td></tr></Table><Br>",
                                             kTotals + "0</td><td>      0,0000</td><td>0</td></tr></Table><B",
                                             kTotals + "0</td><td>      0,0000</td><td>0</td></tr></Table><Br>"};
    }
    void noUserGivesEmptyTables()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, totals);
        // With no users selected, every table keeps its header and zero totals but has no data
        // rows and so no links.
        ReportRequest r = LogKind(kind) == LogKind::Web ? webRequest() : mailRequest();
        r.users.clear();
        const QString body = buildSummaryBody(*m_db, r);
        QVERIFY2(!body.contains(QLatin1String("<a href")), qPrintable(body));
        qsizetype from = 0;
        for (const QString& end : totals) {
            // Each search starts one character past the previous hit, so the endings must occur in
            // the listed order.
            const qsizetype at = body.indexOf(end, from);
            QVERIFY2(at >= 0, qPrintable(end + "\n" + body.mid(from)));
            from = at + 1;
        }
    }

    void mailSummary_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QStringList>("rows");
        const QString countHeader = QStringLiteral(
            "<tr align=center "
            "bgcolor=\"#ffffcc\"><td>e-mail</td><td>количество</td><td>размер</td><td>рубли</td></tr>");
        const QString monthHeader = QStringLiteral(
            "<tr align=center bgcolor=\"#ffffcc\"><td "
            "width=50%>месяц</td><td>количество</td><td>размер</td><td>рубли</td></tr>");
        // Incoming letters in the period: bob 1048576 bytes in 2 letters, dave 478570 bytes =
        // 0,4564 MB, and alice 129394 bytes = 0,1234 MB. At 1,00 a megabyte, the total 1,5798 MB
        // is shown as 1,579 (three decimals, trailing zeros dropped).
        QTest::newRow("incoming") << 0
                                  << QStringLiteral("<B style=\"color:#4488dd;\"> Входящая почта:</B>") + kTable +
                                         countHeader
                                  << QStringList{row("bob@x", anchor("1bob%40x", "2"), "      1,0000", " 1,000"),
                                                 row("dave@x", anchor("1dave%40x", "1"), "      0,4564", " 0,456"),
                                                 row("alice@x", anchor("1alice%40x", "1"), "      0,1234", " 0,123"),
                                                 row("<B>Итого:</B>", "4", "      1,5798", "1,579")};
        // alice sent 2+1 = 3 MB at 2,00 = 6,000. The zero-size letter keeps carol in the table
        // with 0,000.
        QTest::newRow("outgoing")
            << 1 << QStringLiteral("<B style=\"color:#4488dd;\"> Исходящая почта:</B>") + kTable + countHeader
            << QStringList{row("alice@x", anchor("2alice%40x", "2"), "      3,0000", " 6,000"),
                           row("o&#39;hara@x", anchor("2o%27hara%40x", "1"), "      0,5000", " 1,000"),
                           row("carol@x", anchor("2carol%40x", "1"), "      0,0000", " 0,000"),
                           row("<B>Итого:</B>", "4", "      3,5000", "7")};
        // Rows are keyed by sender address and mailbox together, so alice has one row per address.
        // The totals row spans the two key columns.
        QTest::newRow("outgoing by address")
            << 2
            << QStringLiteral("<B style=\"color:#4488dd;\">Исходящая почта по IP адресам:</B>") + kTable +
                   "<tr align=center bgcolor=\"#ffffcc\"><td>IP "
                   "отправителя</td><td>e-mail</td><td>количество</td><td>размер</td><td>рубли</td></tr>"
            << QStringList{row("10.0.0.1", "alice@x", anchor("310.0.0.1", "1"), "      2,0000", " 4,000"),
                           row("10.0.0.2", "alice@x", anchor("310.0.0.2", "1"), "      1,0000", " 2,000"),
                           row("10.0.0.1", "o&#39;hara@x", anchor("310.0.0.1", "1"), "      0,5000", " 1,000"),
                           row("10.0.0.2", "carol@x", anchor("310.0.0.2", "1"), "      0,0000", " 0,000"),
                           "<tr align=center><td  colspan=\"2\"><B>Итого:</B></td><td>4</td><td>      "
                           "3,5000</td><td>7</td></tr>"};
        // Mail months are in calendar order, not by size. January is 0,1234+0,4564 = 0,5798 MB in
        // 2 letters, and the link sits on the size cell with code 41.
        QTest::newRow("incoming by month")
            << 3 << QStringLiteral("<B style=\"color:#4488dd;\">Входящие письма по месяцам:</B>") + kTable + monthHeader
            << QStringList{row("Январь 2007", "2", anchor("41Jan%2F2007", "      0,5798"), " 0,580"),
                           row("Февраль 2007", "2", anchor("41Feb%2F2007", "      1,0000"), " 1,000"),
                           row("<B>Итого:</B>", "4", "      1,5798", "1,58")};
        // Shares section 3 with the incoming months. The leading "</Table>" makes the heading
        // match only the second table. January has alice's 2 MB letter, and February has three
        // letters totalling 1+0+0,5 = 1,5 MB, linked with code 42.
        QTest::newRow("outgoing by month")
            << 3
            << QStringLiteral("</Table><B style=\"color:#4488dd;\">Исходящие письма по месяцам:</B>") + kTable +
                   monthHeader
            << QStringList{row("Январь 2007", "1", anchor("42Jan%2F2007", "      2,0000"), " 4,000"),
                           row("Февраль 2007", "3", anchor("42Feb%2F2007", "      1,5000"), " 3,000"),
                           row("<B>Итого:</B>", "4", "      3,5000", "7")};
    }
    // Same shape as `webSummary`. Every mail table is expected to end with a totals row before the
    // table close.
    void mailSummary()
    {
        QFETCH(int, section);
        QFETCH(QString, head);
        QFETCH(QStringList, rows);
        ReportRequest r = mailRequest();
        r.sections = {};
        r.sections[section] = true;
        const QString body = buildSummaryBody(*m_db, r);
        QVERIFY2(body.contains(head), qPrintable(body));
        QCOMPARE(rowsAfter(body, head), rows);
        QVERIFY(body.endsWith(QLatin1String("</tr></Table><Br>")));
    }

    void detailPages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("end");
        const int web = int(LogKind::Web);
        const int mail = int(LogKind::Mail);
        const QString sitesHeader = kWebHeader.arg("сайт");
        const QString detailTotals = QStringLiteral("<tr align=center><td colspan=2><B>Итого:</B></td><td>");
        const QString mailHeader = QStringLiteral(
            "<tr align=center bgcolor=\"#ffffcc\"><td "
            "width=60%>%1</td><td>количество</td><td>размер</td><td>рубли</td></tr>");
        const QString mailDays = QStringLiteral(
            "<tr align=center bgcolor=\"#ffffcc\"><td "
            "width=50%>месяц</td><td>количество</td><td>размер</td><td>рубли</td></tr>");

        // The detail period ends on 27.02.2007: the rows of the 28th belong to
        // no page but the month's days.
        QTest::newRow("5: sites of a user")
            << web << "5"
            << "alice"
            << "<div style=\"color:blue;font-size:16px;\" align=center><B> Посещаемые сайты alice за период: "
               "01.01.2007-27.02.2007</B></div>" +
                   kTable + sitesHeader
            << QStringList{row("http://ads.com", anchor("6http%3A%2F%2Fads.com", "      3,0000"), " 4,500"),
                           row("http://a.com", anchor("6http%3A%2F%2Fa.com", "      1,0000"), " 1,500"),
                           row("http://b.com", anchor("6http%3A%2F%2Fb.com", "      0,5000"), " 0,750"),
                           row("<B>Итого:</B>", "      4,5000", "     6,75")}
            << "</Table><Br>";
        // The page header repeats the requested value, HTML-escaped.
        QTest::newRow("5: escaped user")
            << web << "5"
            << "<b>x</b>"
            << "<B> Посещаемые сайты &lt;b&gt;x&lt;/b&gt; за период: 01.01.2007-27.02.2007</B></div>" + kTable +
                   sitesHeader
            << QStringList{row("http://q.com", anchor("6http%3A%2F%2Fq.com", "      1,0000"), " 1,500"),
                           row("<B>Итого:</B>", "      1,0000", "     1,50")}
            << "</Table><Br>";
        // A user with no rows still gets the full page with a zero totals row.
        QTest::newRow("5: unknown user") << web << "5"
                                         << "nobody"
                                         << "<B> Посещаемые сайты nobody за период: 01.01.2007-27.02.2007</B></div>" +
                                                kTable + sitesHeader
                                         << QStringList{row("<B>Итого:</B>", "      0,0000", "     0,00")}
                                         << "</Table><Br>";
        // The one page whose rows show dates and raw byte counts. The rows are by size, largest
        // first, and each URL ends with a blank. The totals row spans the date and link columns.
        QTest::newRow("6: one site, bytes in rows")
            << web << "6"
            << "http://a.com"
            << "<div style=\"color:blue;font-size:16px;\" align=center><B>Анализ сайта http://a.com за период: "
               "01.01.2007-27.02.2007</B></div>" +
                   kTable +
                   "<tr align=center bgcolor=\"#ffffcc\"><td width=15%>Дата</td><td width=60%>скачанные ссылки</td><td "
                   "width=25%>размер</td><td>рубли</td></tr>"
            << QStringList{row("07.02.2007", "http://a.com/" + QString(41, 'p') + " tail&amp;more", "2097152",
                               " 3,000"),
                           row("05.01.2007", "http://a.com/index.html ", "1048576", " 1,500"),
                           detailTotals + "      3,0000</td><td>     4,50</td></tr>"}
            << "</Table><Br>";
        // The URL with markup characters is escaped cell by cell, quotes included.
        QTest::newRow("6: escaped address")
            << web << "6"
            << "http://q.com"
            << "<B>Анализ сайта http://q.com за период: 01.01.2007-27.02.2007</B></div>"
            << QStringList{row("08.02.2007", "http://q.com/?a=1&amp;b=&lt;2&gt;&quot;&#39; ", "1048576", " 1,500"),
                           detailTotals + "      1,0000</td><td>     1,50</td></tr>"}
            << "</Table><Br>";
        QTest::newRow("7: sites of an address")
            << web << "7"
            << "10.0.0.2"
            << "<B> Посещаемые сайты 10.0.0.2 за период: 01.01.2007-27.02.2007</B></div>" + kTable + sitesHeader
            << QStringList{row("http://a.com", anchor("6http%3A%2F%2Fa.com", "      2,0000"), " 3,000"),
                           row("http://b.com", anchor("6http%3A%2F%2Fb.com", "      1,0000"), " 1,500"),
                           row("http://q.com", anchor("6http%3A%2F%2Fq.com", "      1,0000"), " 1,500"),
                           row("<B>Итого:</B>", "      4,0000", "     6,00")}
            << "</Table><Br>";
        // Unlike the other detail pages, the month's day list covers the whole of February and
        // ignores the period end, so 28.02 is present. 9 February's 0-byte row is absent, and the
        // page ends with "</Table>" only.
        QTest::newRow("8: days of a month, whole month")
            << web << "8"
            << "Feb/2007"
            << "<B style=\"color:#4488dd;\">Интернет трафик по дням:</B>" + kTable +
                   "<tr align=center bgcolor=\"#ffffcc\"><td width=60%>месяц</td><td>размер</td><td>рубли</td></tr>"
            << QStringList{row("6 Февраль 2007", "      0,5000", " 0,750"),
                           row("7 Февраль 2007", "      2,0000", " 3,000"),
                           row("8 Февраль 2007", "      1,0000", " 1,500"),
                           row("28 Февраль 2007", "      0,5000", " 0,750"),
                           row("<B>Итого:</B>", "      4,0000", "     6,00")}
            << "</Table>";
        QTest::newRow("1: senders to a mailbox")
            << mail << "1"
            << "alice@x"
            << "<div style=\"color:blue;font-size:16px;\" align=center><B>Входящая почта на ящик: alice@x за: "
               "01.01.2007-27.02.2007</B></div>" +
                   kTable + mailHeader.arg("отправитель письма")
            << QStringList{row("ext@out.ru", "1", "      0,1234", " 0,123"),
                           row("<B>Итого:</B>", "1", "      0,1234", "     0,12")}
            << "</Table>";
        QTest::newRow("2: recipients of a mailbox")
            << mail << "2"
            << "alice@x"
            << "<div style=\"color:blue;font-size:16px;\" align=center> <B>Исходящая почта из ящика: alice@x за: <B "
               "style=\"color:blue\">01.01.2007-27.02.2007</B></div>" +
                   kTable + mailHeader.arg("получатель письма")
            << QStringList{row("ext@out.ru", "1", "      2,0000", " 4,000"),
                           row("friend@y", "1", "      1,0000", " 2,000"),
                           row("<B>Итого:</B>", "2", "      3,0000", "     6,00")}
            << "</Table>";
        // The apostrophe in the value is escaped in the header as &#39;.
        QTest::newRow("2: mailbox with a quote") << mail << "2"
                                                 << "o'hara@x"
                                                 << "<B>Исходящая почта из ящика: o&#39;hara@x за: "
                                                 << QStringList{row("ext@out.ru", "1", "      0,5000", " 1,000"),
                                                                row("<B>Итого:</B>", "1", "      0,5000", "     1,00")}
                                                 << "</Table>";
        QTest::newRow("3: mail from an address")
            << mail << "3"
            << "10.0.0.2"
            << "<div style=\"color:blue;font-size:16px;\" align=center> <B>Исходящая почта с IP адреса: 10.0.0.2 за: "
               "01.01.2007-27.02.2007</B></div>" +
                   kTable + mailHeader.arg("получатель письма")
            << QStringList{row("friend@y", "1", "      1,0000", " 2,000"),
                           row("ext@out.ru", "1", "      0,0000", " 0,000"),
                           row("<B>Итого:</B>", "2", "      1,0000", "     2,00")}
            << "</Table>";
        // Days of January with incoming mail: 5th (0,1234 MB) and 6th (0,4564 MB). Days are listed
        // in date order.
        QTest::newRow("41: incoming per day")
            << mail << "41"
            << "Jan/2007"
            << "<B style=\"color:#4488dd;\">Входящий почтовый трафик по дням:</B>" + kTable + mailDays
            << QStringList{row("5 Январь 2007", "1", "      0,1234", " 0,123"),
                           row("6 Январь 2007", "1", "      0,4564", " 0,456"),
                           row("<B>Итого:</B>", "2", "      0,5798", "     0,58")}
            << "</Table>";
        QTest::newRow("42: outgoing per day")
            << mail << "42"
            << "Feb/2007"
            << "<B style=\"color:#4488dd;\">Исходящий почтовый трафик по дням:</B>" + kTable + mailDays
            << QStringList{row("9 Февраль 2007", "1", "      1,0000", " 2,000"),
                           row("10 Февраль 2007", "1", "      0,0000", " 0,000"),
                           row("11 Февраль 2007", "1", "      0,5000", " 1,000"),
                           row("<B>Итого:</B>", "3", "      1,5000", "     3,00")}
            << "</Table>";
    }
    // Each row names a link code and value. The test checks the page's rows and that the page ends
    // with a totals row followed by the expected tail.
    void detailPages()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, value);
        QFETCH(QString, head);
        QFETCH(QStringList, rows);
        QFETCH(QString, end);
        ReportRequest r = LogKind(kind) == LogKind::Web ? webRequest() : mailRequest();
        // Moving the end one day earlier shows which pages honour the period end and which ignore
        // it (code 8).
        r.end = QDate(2007, 2, 27);
        r.users.clear(); // the checked users do not narrow detail pages
        const QString body = buildDetailBody(*m_db, r, Link{code, value});
        QVERIFY2(body.contains(head), qPrintable(body));
        QCOMPARE(rowsAfter(body, head), rows);
        QVERIFY(body.endsWith(QLatin1String("</tr>") + end));
    }

    void siteExclusionNarrowsDetailPages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("value");
        QTest::newRow("5") << "5"
                           << "alice";
        QTest::newRow("6") << "6"
                           << "http://ADS.com";
        QTest::newRow("7") << "7"
                           << "10.0.0.1";
        QTest::newRow("8") << "8"
                           << "Jan/2007";
    }
    // `with` is built with the exclusion list off and `without` with it on. Every code must drop
    // the banner site's 3145728 bytes, whether shown as bytes (code 6) or as 3,0000 MB.
    void siteExclusionNarrowsDetailPages()
    {
        QFETCH(QString, code);
        QFETCH(QString, value);
        ReportRequest r = webRequest();
        const QString with = buildDetailBody(*m_db, r, Link{code, value});
        r.siteListActive = true;
        const QString without = buildDetailBody(*m_db, r, Link{code, value});
        // The banner site's 3 MB are in the plain page and gone from the narrowed one.
        QVERIFY2(with.contains(QLatin1String("3,0000")) || with.contains(QLatin1String("3145728")), qPrintable(with));
        QVERIFY2(!without.contains(QLatin1String("ADS.com/banner")) && !without.contains(QLatin1String("3145728")) &&
                     !without.contains(QLatin1String(">      3,0000")),
                 qPrintable(without));
    }

    // Each row pairs a link with the wrong log kind, or a malformed or unknown code. Every case
    // must give an empty string rather than a partial page.
    void foreignOrBrokenLinksGiveEmptyPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("value");
        const int web = int(LogKind::Web);
        const int mail = int(LogKind::Mail);
        QTest::newRow("mail code with Winroute") << web << "1"
                                                 << "alice@x";
        QTest::newRow("month of mail with Winroute") << web << "41"
                                                     << "Jan/2007";
        QTest::newRow("web code with mail") << mail << "5"
                                            << "alice";
        QTest::newRow("site code with mail") << mail << "6"
                                             << "http://a.com";
        QTest::newRow("month of web with mail") << mail << "8"
                                                << "Jan/2007";
        // Code 4 alone, or with a third digit other than 1 or 2, is not a valid link; the same
        // holds for a month link with an empty value.
        QTest::newRow("4 without direction") << mail << "4"
                                             << "";
        QTest::newRow("unknown direction") << mail << "43"
                                           << "Jan/2007";
        QTest::newRow("empty month pattern") << mail << "42"
                                             << "";
        QTest::newRow("empty web month pattern") << web << "8"
                                                 << "";
        QTest::newRow("unknown code") << web << "9"
                                      << "x";
        QTest::newRow("no code") << web << ""
                                 << "";
    }
    void foreignOrBrokenLinksGiveEmptyPage()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, value);
        ReportRequest r = LogKind(kind) == LogKind::Web ? webRequest() : mailRequest();
        QCOMPARE(buildDetailBody(*m_db, r, Link{code, value}), QString());
    }

    // `parseHref` must accept every `href` the summaries emit. The page it leads to must have a
    // data row and a nonzero total, which ties the link encoding to the detail queries.
    void linksRoundTrip()
    {
        // Every href of the summaries reads back to a link whose page has rows.
        for (const ReportRequest& r : {webRequest(), mailRequest()}) {
            const QString body = buildSummaryBody(*m_db, r);
            static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
            int links = 0;
            // `links` counts the matches so the final check fails if a summary holds no links at
            // all.
            for (auto it = href.globalMatch(body); it.hasNext(); ++links) {
                const std::optional<Link> link = parseHref(it.next().captured(1));
                QVERIFY(link);
                // Uses the same request as the summary, so detail pages see the same period and
                // exclusion list.
                const QString page = buildDetailBody(*m_db, r, *link);
                QVERIFY2(page.contains(QLatin1String("<tr align=center><td>")) &&
                             !page.contains(QLatin1String("<B>Итого:</B></td><td>      0,0000")),
                         qPrintable(link->code + link->value + "\n" + page));
            }
            QVERIFY(links > 0);
        }
    }

    // An unreadable price aborts the whole page with an error naming the field, the bad text and
    // where it came from. A blank between the digits and the comma makes the text unreadable.
    void unreadablePriceStopsThePage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("priceIn");
        QTest::addColumn<QString>("priceOut");
        QTest::addColumn<QString>("pricesFile");
        QTest::addColumn<QString>("message");
        // The window's fields, or the settings file zarvum-cli read them from.
        QTest::newRow("web") << int(LogKind::Web) << "1 ,5 "
                             << " 1,00" << QString()
                             << "Цена входящего трафика «1 ,5 » на странице «Настройки» — не число. Укажите цену в "
                                "рублях, например 1,50.";
        QTest::newRow("mail outgoing")
            << int(LogKind::Mail) << " 1,00"
            << "x" << QString()
            << "Цена исходящего трафика «x» на странице «Настройки» — не число. Укажите цену в рублях, например 1,50.";
        // When `pricesFile` is set, the message names the file and its key instead of the settings
        // page.
        QTest::newRow("from the settings file")
            << int(LogKind::Web) << "1 ,5 "
            << " 1,00"
            << "/srv/kerio.ini"
            << "Цена входящего трафика «1 ,5 » в файле настроек «/srv/kerio.ini» (ключ CenaInMb) — не число. "
               "Укажите цену в рублях, например 1,50.";
    }
    void unreadablePriceStopsThePage()
    {
        QFETCH(int, kind);
        QFETCH(QString, priceIn);
        QFETCH(QString, priceOut);
        QFETCH(QString, pricesFile);
        QFETCH(QString, message);
        ReportRequest r = LogKind(kind) == LogKind::Web ? webRequest() : mailRequest();
        r.priceIn = priceIn;
        r.priceOut = priceOut;
        r.pricesFile = pricesFile;
        // `test::errorOf` runs the call and returns the message of the error it throws, which must
        // match the expected text exactly.
        QCOMPARE(test::errorOf([&] { buildSummaryBody(*m_db, r); }), message);
    }

    // Five rows of 2^30 bytes sum to 5368709120 bytes, past 2^32. That is 5120 MB, priced at 1,50
    // = 7680. The size still fills its 12-character field: "   5120,0000".
    void sizesBeyond32Bits()
    {
        QTemporaryDir dir;
        // A separate database, so the 5 GB of "big" does not change the shared fixtures. The rows
        // are inserted without an explicit transaction.
        Database db(dir.filePath("big.mdb"));
        for (int day = 1; day <= 5; ++day)
            addWeb(db, QDate(2007, 1, day), "10.0.0.1", "big", "http://big.com/", "http://big.com", qint64(1) << 30);
        ReportRequest r = webRequest();
        r.users = QStringList{"big"};
        r.sections = {true, false, false, false};
        const QString body = buildSummaryBody(db, r);
        QCOMPARE(rowsAfter(body, "пользователь"), (QStringList{row("big", anchor("5big", "   5120,0000"), "7680,000"),
                                                               row("<B>Итого:</B>", "   5120,0000", "7680")}));
    }

    // Host names ignore letter case: one site in two spellings is one row, in
    // its folded spelling, and its analysis page holds exactly its rows; a
    // site whose text contains another stays a site of its own.
    void sitesCompareWithoutCase()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("sites.mdb"));
        db.beginTransaction();
        // Two spellings of one host merge: 1 MB + 0,5 MB = 1,5 MB (2,250). The longer host that
        // starts with the same text stays separate at 4 MB.
        addWeb(db, QDate(2007, 1, 5), "10.0.0.1", "alice", "http://news.example.com/a", "http://news.example.com",
               1048576);
        addWeb(db, QDate(2007, 1, 6), "10.0.0.1", "alice", "HTTP://NEWS.EXAMPLE.COM/B", "HTTP://NEWS.EXAMPLE.COM",
               524288);
        addWeb(db, QDate(2007, 1, 7), "10.0.0.1", "alice", "http://news.example.com.evil.org/x",
               "http://news.example.com.evil.org", 4194304);
        // Cyrillic host names fold case too, so these two rows form one 2 MB row shown in lower
        // case.
        addWeb(db, QDate(2007, 1, 8), "10.0.0.1", "alice", "http://ПРИМЕР.рф/", "http://ПРИМЕР.рф", 1048576);
        addWeb(db, QDate(2007, 1, 8), "10.0.0.1", "alice", "http://пример.РФ/", "http://пример.РФ", 1048576);
        db.commit();
        ReportRequest r = webRequest();
        r.sections = {false, false, false, true};
        const QString sites = QStringLiteral("Лидеры посещаемости:");
        const QStringList expected{row("http://news.example.com.evil.org",
                                       anchor("6http%3A%2F%2Fnews.example.com.evil.org", "      4,0000"), " 6,000"),
                                   row("http://пример.рф",
                                       anchor("6http%3A%2F%2F%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84",
                                              "      2,0000"),
                                       " 3,000"),
                                   row("http://news.example.com",
                                       anchor("6http%3A%2F%2Fnews.example.com", "      1,5000"), " 2,250")};
        // Both summary plans must give the same rows.
        for (WebSummaryPlan plan : {WebSummaryPlan::OnePass, WebSummaryPlan::Statements})
            QCOMPARE(rowsAfter(buildSummaryBodyWith(db, r, plan), sites), expected);

        // Page 6 accepts the site in any case and must total exactly the 1,5 MB of
        // news.example.com, leaving out the evil.org rows.
        for (const QString& site :
             {QStringLiteral("http://news.example.com"), QStringLiteral("HTTP://News.Example.Com")}) {
            const QString page = buildDetailBody(db, r, Link{QStringLiteral("6"), site});
            QVERIFY2(!page.contains(QLatin1String("evil.org")), qPrintable(page));
            QVERIFY2(page.contains(QStringLiteral("<B>Итого:</B></td><td>      1,5000</td><td>     2,25</td></tr>")),
                     qPrintable(page));
        }
        // The site list leaves a site out in every spelling.
        r.siteListActive = true;
        // The entries are only the leading part of the sites they remove, in other case, and they
        // remove both the evil.org site and the Cyrillic one. news.example.com survives because
        // the first entry is longer than its name.
        r.siteList = QStringLiteral("http://NEWS.example.com.EVIL;HTTP://пример;");
        for (WebSummaryPlan plan : {WebSummaryPlan::OnePass, WebSummaryPlan::Statements})
            QCOMPARE(rowsAfter(buildSummaryBodyWith(db, r, plan), sites), QStringList{expected[2]});
    }

    void sumsPastTwoToThe63_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code"); // empty: the summary page
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("totals");
        const int web = int(LogKind::Web);
        const int mail = int(LogKind::Mail);
        // Ten rows of 999999999999999999 bytes: 9999999999999999990 bytes,
        // 9536743164062,49999... MB, at 1,50 a megabyte 14305114746093,750.
        const QString mb = QStringLiteral("9536743164062,5000");
        // Web rows are priced with `priceIn`, which is set to 1,50 in the test. The summary totals
        // show the MB figure rounded to four decimals and the price with two.
        QTest::newRow("web summary") << web << ""
                                     << ""
                                     << "<td><B>Итого:</B></td><td>" + mb + "</td><td>14305114746093,75</td></tr>";
        QTest::newRow("5: sites of a user")
            << web << "5"
            << "big"
            << "<td><B>Итого:</B></td><td>" + mb + "</td><td>14305114746093,75</td></tr>";
        // Page 6 shows the raw byte sum 9999999999999999990, beyond the signed 64-bit maximum of
        // 9223372036854775807. So the sum must not be kept in a `qint64`.
        QTest::newRow("6: site analysis") << web << "6"
                                          << "http://big.com"
                                          << "<td>9999999999999999990</td><td>14305114746093,750</td></tr><tr "
                                             "align=center><td colspan=2><B>Итого:</B></td><td>" +
                                                 mb + "</td><td>14305114746093,75</td></tr>";
        QTest::newRow("7: sites of an address") << web << "7"
                                                << "10.9.9.9"
                                                << "<td>" + mb + "</td><td>14305114746093,75</td></tr>";
        QTest::newRow("8: days of a month") << web << "8"
                                            << "Mar/2008"
                                            << "<td>" + mb + "</td><td>14305114746093,75</td></tr>";
        // The mail rows are incoming (`tip` 1), so they also use `priceIn`, overridden to 1,50
        // here instead of mail's usual 1,00.
        QTest::newRow("mail summary") << mail << ""
                                      << ""
                                      << "<td><B>Итого:</B></td><td>10</td><td>" + mb +
                                             "</td><td>14305114746093,75</td></tr>";
        QTest::newRow("1: senders to a mailbox") << mail << "1"
                                                 << "big@x"
                                                 << "<td>10</td><td>" + mb + "</td><td>14305114746093,75</td></tr>";
        QTest::newRow("41: incoming per day") << mail << "41"
                                              << "Mar/2008"
                                              << "<td>10</td><td>" + mb + "</td><td>14305114746093,75</td></tr>";
    }
    void sumsPastTwoToThe63()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, value);
        QFETCH(QString, totals);
        QTemporaryDir dir;
        Database db(dir.filePath("huge.mdb"));
        db.beginTransaction();
        // Each pass adds one web and one mail row, so one database serves every row of the data
        // table.
        for (int i = 0; i < 10; ++i) {
            addWeb(db, QDate(2008, 3, 3), "10.9.9.9", "big", "http://big.com/iso", "http://big.com",
                   999999999999999999LL);
            addMail(db, 1, QDate(2008, 3, 3), "ext@out.ru", "big@x", 999999999999999999LL, "");
        }
        db.commit();
        ReportRequest r = LogKind(kind) == LogKind::Web ? webRequest() : mailRequest();
        r.start = QDate(2008, 3, 1);
        r.end = QDate(2008, 3, 31);
        // Holds both the web user and the mailbox so the same list works for either kind.
        r.users = QStringList{"big", "big@x"};
        r.priceIn = QStringLiteral(" 1,50");
        const QString body = code.isEmpty() ? buildSummaryBody(db, r) : buildDetailBody(db, r, Link{code, value});
        QVERIFY2(body.contains(totals), qPrintable(body));
        // For the web summary, the `Statements` plan must render exactly the same body as the
        // default build.
        if (code.isEmpty() && LogKind(kind) == LogKind::Web)
            QCOMPARE(buildSummaryBodyWith(db, r, WebSummaryPlan::Statements), body);
    }

    // An English locale switches the decimal comma to a point, in the padded size cells and in the
    // price cells alike.
    void pointLocale()
    {
        ReportRequest r = webRequest();
        r.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        r.sections = {true, false, false, false};
        const QString body = buildSummaryBody(*m_db, r);
        QVERIFY2(body.contains(QLatin1String("<td>alice</td><td><a href=\"5alice\">      5.0000</td><td> 7.500</td>")),
                 qPrintable(body));
        QVERIFY(body.contains(QLatin1String("      9.0000</td><td>13.5</td></tr>")));
    }
};

// Entry point without a GUI application object. The `.moc` include compiles the slots of the class
// defined in this file.
QTEST_GUILESS_MAIN(TstReportPages)
#include "tst_ReportPages.moc"

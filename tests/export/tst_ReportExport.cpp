/*
 * Tests the report export: the file names built for detail pages, the detail pages built in
 * batches against those built one at a time, and writing a whole report folder. fillHostile and
 * fillHostileMail load a database with rows whose sites, users and mailboxes differ only in letter
 * case, contain wildcards, look like paths or markup, or are empty or NULL. hostileRequest is the
 * shared request for March 2007 that the tests then adjust. The tests for exportReport check that
 * every page is linked, that depth limits which pages exist, that a new export replaces the old
 * one while a failed or stopped one keeps it, and that a folder holding unrelated files is
 * refused.
 */
#include "common/Error.h"
#include "export/ReportExport.h"
#include "reports/Reports.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zarvum;

namespace {

// Passes every argument unchanged to test::insertWeb; the QVariant parameters let a row carry an
// empty string or a null value.
void addWeb(Database& db, QDate day, const QVariant& ip, const QVariant& user, const QString& url, const QVariant& site,
            qint64 size)
{
    test::insertWeb(db, day, ip, user, url, site, size);
}

// Sites that contain one another in and out of letter case (Latin and
// Cyrillic), the same address under two spellings of a site (one group on
// the page of their common part), LIKE wildcards, an excluded site, empty and
// NULL values, equal sums, and users whose names look like paths and markup.
void fillHostile(Database& db)
{
    // Both days fall inside the March 2007 period of hostileRequest; the April row at the end lies
    // outside it.
    const QDate d1(2007, 3, 1), d2(2007, 3, 2);
    // A default-constructed QVariant is null, so the row that passes it for ip, user and site has
    // none of those values.
    const QVariant null;
    addWeb(db, d1, "10.0.0.1", "alice", "http://a.com/p", "http://a.com", 1000);
    // Same address and day as the row above under the other spelling of the site: 1000 + 500 makes
    // the single group of 1500 that batchPagesEqualSinglePages looks for.
    addWeb(db, d1, "10.0.0.1", "alice", "http://a.com/p", "http://A.COM", 500);
    addWeb(db, d2, "10.0.0.2", "alice", "http://a.com/q", "http://A.COM", 1500);
    addWeb(db, d2, "10.0.0.1", "alice", "http://a.com/r", "http://a.com", 5000); // the largest: first on its pages
    addWeb(db, d1, "10.0.0.2", "Иванов", "http://www.a.com/", "http://www.a.com", 1500);
    addWeb(db, d2, "10.0.0.2", "Иванов", "http://a.com:443", "a.com:443", 700);
    addWeb(db, d1, "10.0.0.3", "o\"hara", "http://Пример.рф/", "http://Пример.рф", 2048);
    addWeb(db, d2, "10.0.0.3", "../../etc", "http://пример.рф.evil/x", "http://пример.рф.evil", 2048);
    addWeb(db, d2, "10.0.0.3", "../../etc", "http://100%_sure.ru/", "100%_sure.ru", 300);
    // The one site named in the siteList of hostileRequest, which turns that list on.
    addWeb(db, d1, "10.0.0.1", "alice", "http://ads.com/banner", "http://ads.com", 9999);
    addWeb(db, d1, "", "", "http://empty/", "", 10);
    addWeb(db, d2, null, null, "http://null/", null, 20);
    addWeb(db, QDate(2007, 4, 1), "10.0.0.1", "alice", "http://a.com/late", "http://a.com", 4000);
}

// Keeps the web helper's order of day, addresses, then size, while insertMail takes the size
// before the ip.
void addMail(Database& db, int tip, QDate day, const QVariant& from, const QVariant& to, const QVariant& ip,
             qint64 size)
{
    test::insertMail(db, tip, day, from, to, size, ip);
}

// Mailboxes that differ only in letter case (two mailboxes), Cyrillic,
// quotes, empty and NULL values, in both directions.
void fillHostileMail(Database& db)
{
    const QDate d1(2007, 3, 1), d2(2007, 3, 2);
    const QVariant null;
    // Boss@ and boss@ are two mailboxes here; the test for code 1 expects their pages to differ.
    addMail(db, 1, d1, "ext@y.ru", "Boss@firm.ru", "", 1000);
    addMail(db, 1, d2, "ext@y.ru", "boss@firm.ru", "", 2000);
    addMail(db, 1, d2, "z@big.ru", "boss@firm.ru", "", 9000); // the largest: first on its page
    addMail(db, 1, d2, "\"a,b\"@evil.com", "петров@фирма.рф", "", 300);
    addMail(db, 1, d2, null, "", "", 50);
    // Rows with tip 2 follow, with the roles of the two mailboxes swapped relative to the tip 1
    // rows above.
    addMail(db, 2, d1, "boss@firm.ru", "ext@y.ru", "10.0.0.1", 700);
    addMail(db, 2, d1, "boss@firm.ru", "EXT@y.ru", "10.0.0.1", 800);
    addMail(db, 2, d2, "петров@фирма.рф", "ext@y.ru", "2001:db8::1", 900);
    addMail(db, 2, d2, "", null, null, 60);
    addMail(db, 2, QDate(2007, 4, 1), "boss@firm.ru", "late@y.ru", "10.0.0.1", 5000);
}

// A web request over March 2007 with every section on, users that are empty, path-like, quoted or
// Cyrillic, and a price string that must be read with the Russian locale.
ReportRequest hostileRequest()
{
    ReportRequest r;
    r.kind = LogKind::Web;
    r.start = QDate(2007, 3, 1);
    r.end = QDate(2007, 3, 31);
    // "" is listed as a user so that the rows with an empty user are reported as well.
    r.users = QStringList{"", "../../etc", "alice", "o\"hara", "Иванов"};
    r.sections = {true, true, true, true};
    // A leading space and a decimal comma; reRunReplacesAndFailureKeepsOld puts "abc" here instead
    // to make the export throw.
    r.priceIn = QStringLiteral(" 1,50");
    r.siteListActive = true;
    r.siteList = QStringLiteral("http://ads.com;");
    r.locale = QLocale(QLocale::Russian, QLocale::Russia);
    return r;
}

// Collects each distinct non-NULL value of one column, keeping the empty string. The table and
// column are pasted into the SQL text, so callers pass only fixed names.
QStringList distinctTexts(Database& db, const QString& table, const QString& column)
{
    QStringList out;
    RowSet rs = db.select(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL").arg(column, table));
    while (rs.next())
        out << rs.text(column);
    return out;
}

QStringList filesIn(const QString& folder)
{
    // Hidden entries are listed too, so a file whose name starts with a dot is counted. The list
    // is sorted by name.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Folders beside the target that an export may have left behind.
QStringList leftovers(const QString& parent)
{
    // Matches only folders whose names start with a dot and contain .tmp- or .old-; plain files
    // are not listed.
    return QDir(parent).entryList({QStringLiteral(".*.tmp-*"), QStringLiteral(".*.old-*")}, QDir::Dirs | QDir::Hidden);
}

} // namespace

// Each private slot is one Qt Test case; a slot with the _data suffix supplies the rows of the
// slot of the same name.
class TstReportExport : public QObject {
    Q_OBJECT
private slots:
    void fileNamesAreSafe_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // empty: hashed, only its shape is checked
        QTest::newRow("plain user") << "user1"
                                    << "5_user1.html";
        QTest::newRow("dots and dashes") << "mail-1.x_y"
                                         << "5_mail-1.x_y.html";
        QTest::newRow("capitals") << "Ivanov" << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("parent folder") << ".." << QString();
        QTest::newRow("dots inside") << "a..b" << QString();
        QTest::newRow("leading dot") << ".hidden" << QString();
        QTest::newRow("path") << "../../etc/passwd" << QString();
        QTest::newRow("absolute") << "/etc/passwd" << QString();
        QTest::newRow("backslashes") << "..\\..\\boot.ini" << QString();
        QTest::newRow("quotes") << "o\"hara's" << QString();
        QTest::newRow("markup") << "<b>x</b>&amp;" << QString();
        QTest::newRow("cyrillic") << "Иванов" << QString();
        QTest::newRow("site") << "http://www.a.com:443" << QString();
        QTest::newRow("month pattern") << "Mar/2007" << QString();
        QTest::newRow("percent") << "%2e%2e%2f" << QString();
        // A NUL and a newline must not reach the name; QChar(0) is appended because a string
        // literal would end at the NUL.
        QTest::newRow("nul and newline") << QStringLiteral("a\nb") + QChar(0) << QString();
        QTest::newRow("300 characters") << QString(300, QLatin1Char('a')) << QString();
        QTest::newRow("300 cyrillic") << QString(300, QChar(0x0416)) << QString();
    }
    void fileNamesAreSafe()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // Code "5" becomes the numeric prefix: "user1" gives "5_user1.html", so a plain lowercase
        // value is kept as written.
        const QString name = exportFileName(Link{"5", value});
        if (!expected.isEmpty())
            QCOMPARE(name, expected);
        // Only lowercase ASCII letters, digits, dot, underscore and dash may follow the prefix, so
        // capitals, Cyrillic, slashes and quotes must all have been replaced.
        static const QRegularExpression safe(QStringLiteral("^[0-9]+[_-][a-z0-9._-]*\\.html$"));
        QVERIFY2(safe.match(name).hasMatch(), qPrintable(name));
        // The 300-character rows check the 80-character limit; the rule against ".." also rejects
        // names like "a..b".
        QVERIFY2(!name.contains(QLatin1String("..")) && name.size() <= 80, qPrintable(name));
        // The name stays inside the folder it is written to.
        QTemporaryDir dir;
        // The file is created in an empty temporary folder, and the listing must then show exactly
        // this one file, neither a subfolder nor a file elsewhere.
        QFile f(QDir(dir.path()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(filesIn(dir.path()), QStringList{name});
    }

    void fileNamesNeverCollide()
    {
        // Values that differ only in case, in a trailing or leading dot, in slash direction, or in
        // length just past 64 and 300 characters.
        const QStringList values = {"a",
                                    "A",
                                    "a.",
                                    "a..",
                                    ".a",
                                    "a/b",
                                    "a\\b",
                                    "a b",
                                    "Иванов",
                                    "иванов",
                                    "ИВАНОВ",
                                    "",
                                    QString(300, 'x'),
                                    QString(301, 'x'),
                                    QString(64, 'x'),
                                    QString(65, 'x'),
                                    "Mar/2007",
                                    "mar2007"};
        QSet<QString> names;
        for (const QString& code : {QStringLiteral("5"), QStringLiteral("6")}) {
            for (const QString& v : values)
                names.insert(exportFileName(Link{code, v}).toLower());
        }
        // Two codes × 18 values, so 36 distinct names are required.
        QCOMPARE(names.size(), 2 * values.size());
    }

    // The pages built many at a time are the pages built one by one, for
    // every value of the table and for values without rows, on both engines.
    void batchPagesEqualSinglePages_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("extra");
        for (const QString& engine : {QStringLiteral("sqlite"), QStringLiteral("postgresql")}) {
            // Prefixes each row name with the engine and stores the engine as the first column, so
            // each case runs once per database.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(engine + QLatin1String(": ") + QLatin1String(name))) << engine;
            };
            row("sites of users") << "5"
                                  << "Users" << QStringList{"nobody", "ALICE", "иванов"};
            row("sites of addresses") << "7"
                                      << "IPklient" << QStringList{"10.9.9.9"};
            row("site analysis") << "6"
                                 << "Syte" << QStringList{"a.com",
                                                          "HTTP://A.COM",
                                                          "http://a.co",
                                                          "HTTP://ПРИМЕР.РФ",
                                                          "http://пример.рф",
                                                          "ПРИМЕР",
                                                          "%",
                                                          "_",
                                                          "100%_SURE.RU",
                                                          "100x_sure.ru",
                                                          "nowhere.org",
                                                          "http://ads.com"};
            row("days of a month") << "8"
                                   << "Syte" << QStringList{"Mar/2007", "Apr/2007"};
            row("mail to a mailbox") << "1"
                                     << "ToMail" << QStringList{"BOSS@FIRM.RU", "nobody@x"};
            row("mail from a mailbox") << "2"
                                       << "FromMail" << QStringList{"Boss@firm.ru"};
            row("mail from an address") << "3"
                                        << "IpComp" << QStringList{"10.9.9.9"};
        }
    }
    void batchPagesEqualSinglePages()
    {
        QFETCH(QString, engine);
        QFETCH(QString, code);
        QFETCH(QString, column);
        QFETCH(QStringList, extra);
        QTemporaryDir dir;
        std::unique_ptr<test::ServerDatabase> server;
        // A SQLite file by default; for postgresql the server's URI replaces it before the
        // Database is opened.
        QString location = dir.filePath("zedezi.mdb");
        if (engine == QLatin1String("postgresql")) {
            server = std::make_unique<test::ServerDatabase>();
            ZARVUM_REQUIRE_SERVER(*server);
            location = server->uri();
        }
        Database db(location);
        // Single-character codes below "5" are the mail reports: "1", "2" and "3" compare less
        // than "5", while "5" to "8" are web reports.
        const bool mail = code.size() == 1 && code < QLatin1String("5");
        ReportRequest r = hostileRequest();
        if (mail) {
            fillHostileMail(db);
            r.kind = LogKind::Mail;
            r.priceOut = QStringLiteral(" 2,00");
        } else {
            fillHostile(db);
        }
        // Code 8 has no column of its own to read values from; its month values come only from
        // extra.
        QStringList values = code == QLatin1String("8") ? QStringList{}
                                                        : distinctTexts(db, mail ? "mail" : "http", column);
        // The shift operators run left to right, so value(0) is read after extra is appended and
        // always repeats a value already in the list; the batch must still call back once for it.
        values << extra << QStringLiteral("") << values.value(0); // "" as a link carries it
        QHash<QString, QString> got;
        // The callback fails the test if any value is delivered twice, and records each body for
        // comparison.
        buildDetailBodies(db, r, code, values, [&](const QString& value, const QString& body) {
            QVERIFY2(!got.contains(value), qPrintable(value));
            got.insert(value, body);
        });
        // Every requested value, including those with no rows, "" and the duplicate, must get
        // exactly one body.
        QCOMPARE(QSet<QString>(values.cbegin(), values.cend()), QSet<QString>(got.keyBegin(), got.keyEnd()));
        for (const QString& v : std::as_const(values)) {
            // The single-page builder is the reference: a batch body must match it character for
            // character.
            const QString single = buildDetailBody(db, r, Link{code, v});
            QCOMPARE(got.value(v), single);
        }
        if (code == QLatin1String("6")) {
            // Both spellings of a site are one page of its rows alone, the
            // same address under both one group of 1500 bytes; a site that
            // contains another is not part of its page, nor does a wildcard
            // match anything but itself.
            for (const QString& v : {QStringLiteral("http://a.com"), QStringLiteral("HTTP://A.COM")}) {
                const QString page = got.value(v);
                QVERIFY(page.contains(QStringLiteral("<td>1500</td>")));
                // Appearing once means the 1000 and 500 byte rows of /p under the two spellings
                // are one row of 1500, not two.
                QCOMPARE(page.count(QStringLiteral("http://a.com/p")), 1);
                QVERIFY(page.contains(QStringLiteral("http://a.com/q")));
                QVERIFY(!page.contains(QStringLiteral("http://www.a.com/")) &&
                        !page.contains(QStringLiteral("http://a.com:443")));
            }
            QVERIFY(got.value("HTTP://ПРИМЕР.РФ").contains(QStringLiteral("http://Пример.рф/")));
            // The .evil site begins with the same Cyrillic text, so it must not be on this page.
            QVERIFY(!got.value("HTTP://ПРИМЕР.РФ").contains(QStringLiteral("evil")));
            QVERIFY(got.value("100%_SURE.RU").contains(QStringLiteral("http://100%_sure.ru/")));
            // A wildcard character in 100%_sure.ru must not make this other spelling match it.
            QVERIFY(!got.value("100x_sure.ru").contains(QStringLiteral("sure.ru/")));
        }
        if (code == QLatin1String("5")) {
            // Sites are shown in their folded spelling, one row for both.
            QVERIFY(got.value("alice").contains(QStringLiteral("http://a.com")));
            // Only the folded lowercase spelling is shown, so the A.COM rows are merged into the
            // a.com row.
            QVERIFY(!got.value("alice").contains(QStringLiteral("http://A.COM")));
        }
        if (code == QLatin1String("1")) {
            // Mailboxes compare exactly: two spellings are two pages.
            QVERIFY(got.value("boss@firm.ru") != got.value("Boss@firm.ru"));
            QVERIFY(got.value("boss@firm.ru").contains(QStringLiteral("ext@y.ru")));
            // No row is addressed to the all-capitals spelling, so its page has no sender.
            QVERIFY(!got.value("BOSS@FIRM.RU").contains(QStringLiteral("ext@y.ru")));
        }
    }

    void exportWritesLinkedPages()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        fillHostile(db);
        ExportOptions o;
        o.request = hostileRequest();
        o.folder = dir.filePath("report");
        const ExportResult result = exportReport(db, o);
        QVERIFY(!result.cancelled);
        const QStringList files = filesIn(o.folder);
        // result.pages counts the written HTML files, including index.html.
        QCOMPARE(result.pages, files.filter(QStringLiteral(".html")).size());
        QVERIFY(files.contains("index.html") && files.contains("style.css") && files.contains(exportMarkerName()));
        // Every link of every page names a written file; every page but the
        // index is linked from somewhere.
        QSet<QString> linked;
        static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
        for (const QString& f : files.filter(QStringLiteral(".html"))) {
            const QString page = QString::fromUtf8(test::readFile(QDir(o.folder).filePath(f)));
            // Each page is HTML with a UTF-8 charset declared at the very start.
            QVERIFY(page.startsWith(QStringLiteral("<html><head><meta charset=\"utf-8\">")));
            for (const QRegularExpressionMatch& m : href.globalMatch(page)) {
                // The stylesheet is linked but is not a page, so it is left out of the link check.
                if (m.captured(1) != QLatin1String("style.css")) {
                    QVERIFY2(files.contains(m.captured(1)), qPrintable(f + ": " + m.captured(1)));
                    linked.insert(m.captured(1));
                }
            }
        }
        // Every page but index.html must be the target of some link; with pages = linked + 1 none
        // is orphaned.
        QCOMPARE(linked.size() + 1, result.pages);
        QVERIFY(files.contains(exportFileName(Link{"5", "../../etc"})));
        QVERIFY(files.contains(exportFileName(Link{"6", "http://пример.рф"}))); // sites link in their folded spelling
        // Neither a temporary nor a backup folder may remain beside the target after success.
        QVERIFY(leftovers(dir.path()).isEmpty());
    }

    void depthLimitsTheLevels_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("indexLinks");
        QTest::addColumn<bool>("sitePagesOfUsers");
        QTest::newRow("summary only") << 0 << false << false;
        QTest::newRow("one level") << 1 << true << false;
        QTest::newRow("all levels") << -1 << true << true;
    }
    // Depth 0 writes only the index without links, 1 adds the user pages, and -1 has no limit, so
    // the site pages linked from user pages exist too.
    void depthLimitsTheLevels()
    {
        QFETCH(int, depth);
        QFETCH(bool, indexLinks);
        QFETCH(bool, sitePagesOfUsers);
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        fillHostile(db);
        ExportOptions o;
        o.request = hostileRequest();
        o.request.sections = {true, false, false, false}; // users only: sites come from the second level
        o.folder = dir.filePath("report");
        o.depth = depth;
        exportReport(db, o);
        const QStringList files = filesIn(o.folder);
        const QString index = QString::fromUtf8(test::readFile(QDir(o.folder).filePath("index.html")));
        QCOMPARE(index.contains(QStringLiteral("<a href")), indexLinks);
        QCOMPARE(index.contains(QStringLiteral("alice")), true);
        QCOMPARE(files.contains(exportFileName(Link{"5", "alice"})), indexLinks);
        QCOMPARE(files.contains(exportFileName(Link{"6", "http://a.com"})), sitePagesOfUsers);
        // At depth 1 a user page still lists its sites, but as text, since their pages are not
        // written.
        if (indexLinks && !sitePagesOfUsers) {
            const QString user = QString::fromUtf8(
                test::readFile(QDir(o.folder).filePath(exportFileName(Link{"5", "alice"}))));
            QVERIFY(user.contains(QStringLiteral("http://a.com")));
            QVERIFY(!user.contains(QStringLiteral("<a href")));
        }
    }

    // A second export replaces the whole folder; a failed or stopped one
    // leaves the old report as it was and nothing beside it.
    void reRunReplacesAndFailureKeepsOld()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        fillHostile(db);
        ExportOptions o;
        o.request = hostileRequest();
        o.folder = dir.filePath("report");
        exportReport(db, o);
        // A file the export did not write, used to see whether the folder was replaced as a whole.
        test::writeFile(dir, "report/stale.html", "old");
        const QByteArray index = test::readFile(dir.filePath("report/index.html"));

        const ExportResult again = exportReport(db, o);
        QVERIFY(!QFile::exists(dir.filePath("report/stale.html")));
        // The same data and request give the same index, byte for byte.
        QCOMPARE(test::readFile(dir.filePath("report/index.html")), index);
        QCOMPARE(filesIn(o.folder).filter(".html").size(), again.pages);

        test::writeFile(dir, "report/stale.html", "old");
        ExportOptions broken = o;
        broken.request.priceIn = QStringLiteral("abc"); // fails at the first cost
        QVERIFY_THROWS_EXCEPTION(Error, exportReport(db, broken));
        // The throw left the old folder untouched, stale file included.
        QVERIFY(QFile::exists(dir.filePath("report/stale.html")));
        QCOMPARE(test::readFile(dir.filePath("report/index.html")), index);

        int calls = 0;
        // Returning false stops the export. With written counting 1, 2, 3 the calls return true,
        // true, false, matching the three calls the test expects.
        const ExportResult stopped = exportReport(db, o, [&](int written, int known) {
            ++calls;
            return written < 3 && known >= written;
        });
        QVERIFY(stopped.cancelled);
        QCOMPARE(calls, 3);
        // A stopped export is reported as cancelled rather than thrown, and it too keeps the old
        // folder.
        QVERIFY(QFile::exists(dir.filePath("report/stale.html")));
        QVERIFY(leftovers(dir.path()).isEmpty());
    }

    // A folder holding files the export did not write, and a plain file at the target path, must
    // both make exportReport throw without touching them.
    void refusesFoldersHoldingOtherFiles()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        fillHostile(db);
        test::writeFile(dir, "docs/letter.txt", "keep me");
        test::writeFile(dir, "plain", "a file");
        for (const QString& target : {dir.filePath("docs"), dir.filePath("plain")}) {
            ExportOptions o;
            o.request = hostileRequest();
            o.folder = target;
            try {
                exportReport(db, o);
                QFAIL("the export replaced a folder of other files");
            } catch (const Error& e) {
                // The error message must name the refused path.
                QVERIFY2(e.message().contains(target), qPrintable(e.message()));
            }
        }
        QCOMPARE(test::readFile(dir.filePath("docs/letter.txt")), QByteArray("keep me"));
        QCOMPARE(test::readFile(dir.filePath("plain")), QByteArray("a file"));
        QVERIFY(leftovers(dir.path()).isEmpty());

        // An empty folder is taken.
        QVERIFY(QDir(dir.path()).mkdir("empty"));
        ExportOptions o;
        o.request = hostileRequest();
        o.folder = dir.filePath("empty");
        // An empty folder is accepted, and more pages than the index are written into it.
        QVERIFY(exportReport(db, o).pages > 1);
    }
};

// Runs the test cases under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TstReportExport)
#include "tst_ReportExport.moc"

#include "EndToEnd.h"

#include "common/DayStamp.h"
#include "common/Error.h"
#include "import/LogImport.h"
#include "reports/Reports.h"
#include "reports/SqlFilter.h"
#include "reports/WebSummaryScan.h"
#include "settings/IniFile.h"
#include "store/BulkInsert.h"
#include "store/BulkSelect.h"
#include "store/Database.h"
#include "store/WebSums.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace zarvum;
using namespace zarvum::test;

namespace {

// A database of one engine for one test: an SQLite file in a temporary
// folder, or a fresh database on the test server.
struct EngineFixture {
    QTemporaryDir dir;
    std::unique_ptr<ServerDatabase> server;
    std::unique_ptr<Database> db;
    QString location;
    QString iniPath = dir.filePath("kerio.ini");

    explicit EngineFixture(const QString& engine)
    {
        if (engine == QLatin1String("postgresql")) {
            server = std::make_unique<ServerDatabase>();
            location = server->uri();
        } else {
            location = dir.filePath("zedezi.mdb");
        }
        if (!location.isEmpty())
            db = std::make_unique<Database>(location);
    }
    bool available() const { return db != nullptr; }
};

#define ZARVUM_OPEN_ENGINE(fixture, engine)                                                                            \
    EngineFixture fixture(engine);                                                                                     \
    if (!fixture.available())                                                                                          \
        QSKIP(ServerDatabase::skipReason());

void addEngineColumn()
{
    QTest::addColumn<QString>("engine");
}

ImportSummary importLog(Database& db, const QString& iniPath, LogKind kind, const QString& path, bool resume = false)
{
    ImportOptions o;
    o.kind = kind;
    o.path = path;
    o.resume = resume;
    o.method = ResumeMethod::Offset;
    return test::importWithSettings(db, iniPath, o);
}

qint64 count(Database& db, const QString& table)
{
    RowSet rows = db.select(QStringLiteral("SELECT count(*) AS n FROM ") + table);
    rows.next();
    return rows.number(QStringLiteral("n"));
}

// Lines no grammar needs to be friendly to: Cyrillic in Windows-1251 and in
// UTF-8, a backslash, a letter case that only the site list ignores, sizes
// past 32 bits.
const QByteArray kTrickyHttp =
    "10.0.0.1 - \xe8\xe2\xe0\xed\xee\xe2 [01/Oct/2026:08:00:00 +0400] \"GET http://ADS.example/banner HTTP/1.1\" 200 "
    "5000000000 +0\n"
    "10.0.0.2 - \xd0\xbf\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2 [01/Oct/2026:09:00:00 +0400] \"GET "
    "http://b.example/a\\\\b?x=%25_ HTTP/1.1\" 200 1048576 +0\n"
    "10.0.0.2 - Bob [02/Oct/2026:10:00:00 +0400] \"GET http://ads.example/x HTTP/1.1\" 200 2048 +0\n"
    "10.0.0.3 - bob [03/Nov/2026:11:00:00 +0400] \"GET "
    "http://\xd1\x8f\xd0\xbd\xd0\xb4\xd0\xb5\xd0\xba\xd1\x81.\xd1\x80\xd1\x84/ HTTP/1.1\" 200 777 +0\n";

// Where two texts first part, with a little of each around it.
QString firstDifference(const QString& a, const QString& b)
{
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 60);
    return QStringLiteral("at %1 of %2/%3:\n  sqlite:     %4\n  postgresql: %5")
        .arg(i)
        .arg(a.size())
        .arg(b.size())
        .arg(a.mid(from, 120), b.mid(from, 120));
}

// An HTTP line of `user` at 12:00:<second> on 18 April 2006; the user tells
// which line a stored row came from.
QByteArray webLine(const QByteArray& user, int second)
{
    return "192.168.0.15 - " + user + " [18/Apr/2006:12:00:" + QByteArray::number(second).rightJustified(2, '0') +
           " +0400] \"GET http://intranet/" + user + " HTTP/1.1\" 200 100 0\n";
}

// Lines of users u<from> .. u<to>, user i at second i.
QByteArray webLines(int from, int to)
{
    QByteArray out;
    for (int i = from; i <= to; ++i)
        out += webLine("u" + QByteArray::number(i), i);
    return out;
}

QStringList users(const QStringList& names)
{
    QStringList out = names;
    std::sort(out.begin(), out.end());
    return out;
}

QStringList storedUsers(Database& db)
{
    QStringList out;
    RowSet rows = db.select(QStringLiteral("SELECT Users FROM http"));
    while (rows.next())
        out.append(rows.text(QStringLiteral("Users")));
    return users(out);
}

// A log of `count` lines, three to a second from 1 October 2026 08:00:00
// on, each line of its own address, so that a doubled line shows.
QByteArray steadyLog(int count)
{
    QByteArray out;
    const QDateTime start(QDate(2026, 10, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        const QByteArray stamp =
            QLocale::c().toString(start.addSecs(i / 3), QStringLiteral("dd/MMM/yyyy:HH:mm:ss")).toLatin1();
        out += "10.0.0." + QByteArray::number(i % 7) + " - user" + QByteArray::number(i % 11) + " [" + stamp +
               " +0400] \"GET http://site" + QByteArray::number(i % 13) + ".example/" + QByteArray::number(i) +
               " HTTP/1.1\" 200 " + QByteArray::number(1000 + i) + " +0\n";
    }
    return out;
}

// Web rows that group and sort in the engine's own way: NULL beside the
// empty text, letter case, Cyrillic, equal sums, dates Month() cannot read,
// NULL sizes, and a user, an address, a month and a site whose sums pass
// 2^63.
void insertOddWebRows(Database& db)
{
    const qint64 huge = qint64(1) << 62;
    QList<QVariantList> rows = test::oddWebRows();
    rows += QList<QVariantList>{
        {"02.03.2007", dayStamp(QDate(2007, 3, 2)), "10.0.0.9", "zed", "http://Big.com", huge},
        {"02.03.2007", dayStamp(QDate(2007, 3, 2)), "10.0.0.9", "zed", "http://big.COM", huge},
        {"03.03.2007", dayStamp(QDate(2007, 3, 3)), "10.0.0.9", "zed", "http://BIG.com", huge},
    };
    for (const QVariantList& r : rows)
        test::insertWebRow(db, r);
}

// Groups of the rows that the sums kept beside them (per day, address, user
// and site; per day, address and user) do not give with the same number of
// rows and the same sum, counted both ways.
qint64 sumsDifferFromRows(Database& db)
{
    qint64 differ = 0;
    for (const QString& key :
         {QStringLiteral("Datka, UDatka, IPklient, Users, Syte"), QStringLiteral("Datka, UDatka, IPklient, Users")}) {
        const QString table = key.contains(QLatin1String("Syte")) ? "http_sums" : "http_day_sums";
        const QString rows = QStringLiteral("SELECT %1, count(*)::numeric AS n, sum(Sizes)::numeric AS s FROM http"
                                            " GROUP BY %1")
                                 .arg(key);
        const QString sums =
            QStringLiteral("SELECT %1, sum(Hits) AS n, sum(Sizes) AS s FROM %2 GROUP BY %1").arg(key, table);
        RowSet d = db.select(QStringLiteral("SELECT count(*) AS n FROM ((%1 EXCEPT ALL %2) UNION ALL (%2 EXCEPT ALL "
                                            "%1)) AS d")
                                 .arg(rows, sums));
        d.next();
        differ += d.number(QStringLiteral("n"));
    }
    return differ;
}

// An HTTP line of 3 March 2007 with the given user, site and size.
QByteArray sizedLine(const QByteArray& user, const QByteArray& site, const QByteArray& size)
{
    return "10.0.0.9 - " + user + " [03/Mar/2007:10:00:00 +0400] \"GET http://" + site + "/ HTTP/1.1\" 200 " + size +
           " +0\n";
}

} // namespace

// The program on its two engines: the embedded SQLite file and a PostgreSQL
// server started by the test command. Cases that concern one engine at a
// time take the engine as a data row; the pages are compared across both.
class TstBothEngines : public QObject {
    Q_OBJECT

    // The sample logs and the tricky lines imported into both engines, once.
    std::unique_ptr<EngineFixture> m_sqlite;
    std::unique_ptr<EngineFixture> m_server;

    bool importedBoth()
    {
        if (!m_sqlite) {
            m_sqlite = std::make_unique<EngineFixture>(QStringLiteral("sqlite"));
            m_server = std::make_unique<EngineFixture>(QStringLiteral("postgresql"));
            if (!m_server->available())
                return false;
            const QString tricky = writeFile(m_sqlite->dir, "tricky.log", kTrickyHttp);
            for (EngineFixture* f : {m_sqlite.get(), m_server.get()}) {
                importLog(*f->db, f->iniPath, LogKind::Web, samplePath("http.log"));
                importLog(*f->db, f->dir.filePath("tricky.ini"), LogKind::Web, tricky);
                importLog(*f->db, f->iniPath, LogKind::Mail, samplePath("mail.log"));
            }
        }
        return m_server->available();
    }

    ReportRequest request(LogKind kind, bool siteList)
    {
        ReportRequest r;
        r.kind = kind;
        r.start = QDate(2026, 10, 1);
        r.end = QDate(2026, 11, 30);
        r.users = selectionUsers(*m_sqlite->db, kind, r.start, r.end);
        r.sections = {true, true, true, true};
        r.priceIn = QStringLiteral(" 1,50");
        r.priceOut = QStringLiteral(" 2,25");
        r.siteListActive = siteList;
        r.siteList = QStringLiteral("http://ads.example;http://ЯНДЕКС;\r\n");
        r.locale = QLocale(QLocale::Russian, QLocale::Russia);
        return r;
    }

private slots:
    void schemaAndDateFunctions_data()
    {
        addEngineColumn();
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }

    void schemaAndDateFunctions()
    {
        QFETCH(QString, engine);
        ZARVUM_OPEN_ENGINE(f, engine);
        Database& db = *f.db;
        // Mixed-case names in the statements find the same columns on both.
        db.execute("INSERT INTO mail (tip, Datka, UDatka, FromMail, ToMail, SizeMail) VALUES (?,?,?,?,?,?)",
                   {2, "18.04.2006", 1, "a'b", "c", qint64(3) << 30});
        db.execute("INSERT INTO mail (tip, Datka, UDatka, FromMail, ToMail, SizeMail) VALUES (?,?,?,?,?,?)",
                   {2, "1.4.2006", 2, "a'b", "c", qint64(3) << 30});
        db.execute("INSERT INTO MAIL (tip, Datka, UDatka, FromMail, ToMail, SizeMail) VALUES (?,?,?,?,?,?)",
                   {2, "xx.04.2006", 3, "a'b", "c", qint64(3) << 30});
        RowSet rows = db.select(
            "SELECT Day(Datka) AS d, month(DATKA) AS m, YEAR(Datka) AS y, Kolvo FROM mail ORDER BY UDatka");
        QVERIFY(rows.next());
        QCOMPARE(rows.number("D"), 18);
        QCOMPARE(rows.number("m"), 4);
        QCOMPARE(rows.number("y"), 2006);
        QCOMPARE(rows.number("kolvo"), 1); // Kolvo defaults to one message
        // Not a dd.mm.yyyy text: no day, month or year.
        QVERIFY(rows.next());
        QVERIFY(rows.isNull("d"));
        QVERIFY(rows.isNull("m"));
        QVERIFY(rows.isNull("y"));
        // Only the part that is not digits is missing, on both engines.
        QVERIFY(rows.next());
        QVERIFY(rows.isNull("d"));
        QCOMPARE(rows.number("m"), 4);
        QCOMPARE(rows.number("y"), 2006);
        QVERIFY(!rows.next());
        RowSet sum = db.select("SELECT Sum(SizeMail) AS s, Sum(Kolvo) AS k FROM mail WHERE FromMail = ?", {"a'b"});
        QVERIFY(sum.next());
        QCOMPARE(sum.number("s"), qint64(9) << 30);
        QCOMPARE(sum.number("k"), 3);
    }

    void bulkPathsKeepEveryByte_data()
    {
        addEngineColumn();
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }

    // The COPY text of a server must escape what would end a field or a row
    // or start an escape; what comes back must be what went in.
    void bulkPathsKeepEveryByte()
    {
        QFETCH(QString, engine);
        ZARVUM_OPEN_ENGINE(f, engine);
        Database& db = *f.db;
        const QList<QByteArray> texts = {"plain",
                                         "tab\there",
                                         "new\nline",
                                         "cr\rlf\r\n",
                                         "back\\slash\\",
                                         "\\N",
                                         "\\.",
                                         "",
                                         "\xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2",
                                         "quote'\"",
                                         "semi;colon,comma|pipe"};
        db.beginTransaction();
        {
            BulkInsert insert(db, "INSERT INTO http (datatimes,Datka,UDatka,IPklient,Users,Url,Syte,Sizes) VALUES "
                                  "(?,?,?,?,?,?,?,?)");
            for (int i = 0; i < texts.size(); ++i) {
                insert.bindText(1, "01/Oct/2026:08:00:00");
                insert.bindText(2, "01.10.2026");
                insert.bindInt64(3, i);
                insert.bindText(4, texts[i]);
                insert.bindTextCopy(5, texts[i]);
                insert.bindText(6, texts[i]);
                insert.bindText(7, texts[i]);
                insert.bindInt64(8, i == 0 ? std::numeric_limits<qint64>::max() : -i);
                insert.insert();
            }
        }
        db.commit();

        BulkSelect rows(db, "SELECT UDatka, Users, Url, Sizes FROM http WHERE UDatka >= ? ORDER BY UDatka", {0});
        for (int i = 0; i < texts.size(); ++i) {
            QVERIFY(rows.next());
            QCOMPARE(rows.type(0), BulkSelect::Type::Integer);
            QCOMPARE(rows.integer(0), i);
            QCOMPARE(rows.type(1), BulkSelect::Type::Text);
            QCOMPARE(rows.text(1).toByteArray(), texts[i]);
            QCOMPARE(rows.text(2).toByteArray(), texts[i]);
            QCOMPARE(rows.integer(3), i == 0 ? std::numeric_limits<qint64>::max() : -i);
        }
        QVERIFY(!rows.next());
        // Another statement may run while a scan is open (the web summary
        // asks the engine about each new value in mid-pass).
        BulkSelect scan(db, "SELECT Users FROM http ORDER BY UDatka");
        QVERIFY(scan.next());
        QCOMPARE(count(db, "http"), texts.size());
        QVERIFY(scan.next());
        QCOMPARE(scan.text(0).toByteArray(), texts[1]);
    }

    void rollbackLeavesNothing_data()
    {
        addEngineColumn();
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }

    void rollbackLeavesNothing()
    {
        QFETCH(QString, engine);
        ZARVUM_OPEN_ENGINE(f, engine);
        Database& db = *f.db;
        db.beginTransaction();
        {
            BulkInsert insert(db, "INSERT INTO mail (tip,datatimes,Datka,UDatka,FromMail,ToMail,SizeMail,IpComp) "
                                  "VALUES (?,?,?,?,?,?,?,?)");
            for (int i = 1; i <= 8; ++i)
                insert.bindText(i, "x");
            insert.bindInt64(1, 1);
            insert.bindInt64(4, 1);
            insert.bindInt64(7, 1);
            for (int i = 0; i < 1000; ++i)
                insert.insert();
        }
        db.rollback();
        QCOMPARE(count(db, "mail"), 0);

        // A refused row fails the transaction, whenever the engine says so,
        // and the connection serves the next statement.
        db.beginTransaction();
        try {
            BulkInsert insert(db, "INSERT INTO nosuchtable (a) VALUES (?)");
            insert.bindText(1, "x");
            insert.insert();
            db.commit();
            QFAIL("a missing table was not reported");
        } catch (const Error& e) {
            db.rollback();
            QVERIFY2(e.message().contains("nosuchtable"), qPrintable(e.message()));
        }
        QCOMPARE(count(db, "mail"), 0);
    }

    void likeIgnoresCaseAsOnSqlite_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("matches");
        for (const char* engine : {"sqlite", "postgresql"}) {
            const auto row = [&](const char* name, const QString& value, const QString& site, bool matches) {
                QTest::addRow("%s: %s", engine, name) << engine << value << site << matches;
            };
            row("ascii case", "http://ADS.com", "http://ads.com/banner", true);
            row("begins only", "ads.com", "http://ads.com", false);
            row("cyrillic case", "ЯНДЕКС", "яндекс.рф", true);
            row("latin-1 case", "ÄRGER", "ärger.de", true);
            row("greek case", "ΣΟΦΙΑ", "σοφια.gr", true);
            row("underscore literal", "a_c", "abc", false);
            row("underscore itself", "a_c", "a_c.ru", true);
            row("percent literal", "50%", "50 off", false);
            row("backslash literal", "a\\b", "a\\b/x", true);
            row("no fold beyond case", "e", "é", false);
        }
    }

    // The site list and the site analysis match by LIKE: the same rows must
    // pass on both engines, whatever the server's own locale.
    void likeIgnoresCaseAsOnSqlite()
    {
        QFETCH(QString, engine);
        QFETCH(QString, value);
        QFETCH(QString, site);
        QFETCH(bool, matches);
        ZARVUM_OPEN_ENGINE(f, engine);
        f.db->execute("INSERT INTO http (Syte) VALUES (?)", {site});
        const SqlFilter filter = likeFilter(QStringLiteral("Syte"), value, false);
        RowSet rows = f.db->select("SELECT Syte FROM http" + filter.whereClause(), filter.binds);
        QCOMPARE(rows.next(), matches);
        const SqlFilter negated = likeFilter(QStringLiteral("Syte"), value, false, true);
        RowSet others = f.db->select("SELECT Syte FROM http" + negated.whereClause(), negated.binds);
        QCOMPARE(others.next(), !matches);
    }

    void caseFoldOfAlphabets()
    {
        // zfold() is Qt's fold on SQLite; the server's must agree for every
        // letter of the alphabets the logs are written in.
        EngineFixture f(QStringLiteral("postgresql"));
        if (!f.available())
            QSKIP(ServerDatabase::skipReason());
        QString letters;
        for (char16_t c = 0x41; c <= 0x24f; ++c) {
            if (QChar(c).isLetter())
                letters += QChar(c);
        }
        for (char16_t c = 0x370; c <= 0x58f; ++c) {
            if (QChar(c).isLetter())
                letters += QChar(c);
        }
        for (char16_t c = 0xff21; c <= 0xff5a; ++c)
            letters += QChar(c);
        QStringList differ;
        for (const QString& text : {letters, letters + "İİ" + letters, QStringLiteral("İ"), QStringLiteral("aİ")}) {
            RowSet rows = f.db->select("SELECT zfold(?) AS f", {text});
            rows.next();
            if (rows.text("f") != text.toCaseFolded())
                differ << text;
        }
        for (const QChar c : letters) {
            RowSet rows = f.db->select("SELECT zfold(?) AS f", {QString(c)});
            rows.next();
            const QString expected = QString(c).toCaseFolded();
            if (rows.text("f") != expected)
                differ << QStringLiteral("U+%1 %2 → %3 (Qt %4)")
                              .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                              .arg(c)
                              .arg(rows.text("f"), expected);
        }
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join('\n')));
    }

    void resumeStoresEachLineOnce_data()
    {
        addEngineColumn();
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }

    void resumeStoresEachLineOnce()
    {
        QFETCH(QString, engine);
        ZARVUM_OPEN_ENGINE(f, engine);
        const QByteArray all = readFile(samplePath("http.log"));
        const qsizetype half = all.indexOf('\n', all.size() / 2) + 1;
        const QString path = writeFile(f.dir, "http.log", all.left(half));
        const ImportSummary first = importLog(*f.db, f.iniPath, LogKind::Web, path);
        writeFile(f.dir, "http.log", all);
        const ImportSummary second = importLog(*f.db, f.iniPath, LogKind::Web, path, true);
        QVERIFY(first.stored > 0 && second.stored > 0);
        QCOMPARE(count(*f.db, "http"), first.stored + second.stored);
        {
            RowSet doubles = f.db->select(
                "SELECT datatimes, Url, count(*) AS n FROM http GROUP BY datatimes, Url, Users HAVING count(*) > 1");
            QVERIFY(!doubles.next());
        }
        // «Очистить» empties the table and the next import takes the whole file.
        test::clearLogWithSettings(*f.db, f.iniPath, LogKind::Web);
        QCOMPARE(count(*f.db, "http"), 0);
        const ImportSummary whole = importLog(*f.db, f.iniPath, LogKind::Web, path, true);
        QCOMPARE(whole.stored, first.stored + second.stored);
        QCOMPARE(count(*f.db, "http"), whole.stored);
    }

    void nulByteLineIsSkipped_data()
    {
        addEngineColumn();
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }

    // A line with a NUL byte is skipped and counted on both engines; it must
    // not stop the lines around it from being stored.
    void nulByteLineIsSkipped()
    {
        QFETCH(QString, engine);
        ZARVUM_OPEN_ENGINE(f, engine);
        const QString path =
            writeFile(f.dir, "nul.log",
                      QByteArray("10.0.0.1 - bob [01/Oct/2026:08:00:00 +0400] \"GET http://a.ru/x") + '\0' +
                          "y HTTP/1.1\" 200 5000 +0\n"
                          "10.0.0.1 - bob [01/Oct/2026:08:00:01 +0400] \"GET http://a.ru/z HTTP/1.1\" 200 5000 +0\n");
        const ImportSummary summary = importLog(*f.db, f.iniPath, LogKind::Web, path);
        QCOMPARE(summary.stored, 1);
        QCOMPARE(summary.skipped, 1);
        QCOMPARE(summary.firstSkippedLines, QList<qint64>{1});
        QCOMPARE(summary.endTime, QStringLiteral("01/Oct/2026:08:00:01"));
        QCOMPARE(count(*f.db, "http"), 1);
    }

    void pagesAreTheSame_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("siteList");
        QTest::newRow("web") << int(LogKind::Web) << false;
        QTest::newRow("web, site list") << int(LogKind::Web) << true;
        QTest::newRow("mail") << int(LogKind::Mail) << false;
    }

    // Every summary page and every detail page it links to, built from the
    // same logs on both engines, byte for byte.
    void pagesAreTheSame()
    {
        QFETCH(int, kind);
        QFETCH(bool, siteList);
        if (!importedBoth())
            QSKIP(ServerDatabase::skipReason());
        QCOMPARE(count(*m_server->db, "http"), count(*m_sqlite->db, "http"));
        QCOMPARE(count(*m_server->db, "mail"), count(*m_sqlite->db, "mail"));

        const ReportRequest r = request(LogKind(kind), siteList);
        QVERIFY(r.users.size() > 3);
        QCOMPARE(selectionUsers(*m_server->db, r.kind, r.start, r.end), r.users);

        const QString summary = buildSummaryBody(*m_sqlite->db, r);
        const QString serverSummary = buildSummaryBody(*m_server->db, r);
        QVERIFY2(summary == serverSummary, qPrintable(firstDifference(summary, serverSummary)));
        if (r.kind == LogKind::Web) {
            // The site list leaves out sites whatever their letter case.
            QCOMPARE(summary.contains(QStringLiteral("яндекс.рф")), !siteList);
            QCOMPARE(summary.contains(QStringLiteral("ADS.example"), Qt::CaseInsensitive), !siteList);
        }

        static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
        int pages = 0;
        for (const QRegularExpressionMatch& m : href.globalMatch(summary)) {
            const std::optional<Link> link = parseHref(m.captured(1));
            QVERIFY(link);
            const QString page = buildDetailBody(*m_sqlite->db, r, *link);
            const QString serverPage = buildDetailBody(*m_server->db, r, *link);
            QVERIFY2(page == serverPage,
                     qPrintable(link->code + link->value + ": " + firstDifference(page, serverPage)));
            QVERIFY(page.contains(QLatin1String("<td")));
            ++pages;
        }
        QVERIFY(pages > 10);
    }

    // zarvum-cli with a server URI for --db writes the very page it writes
    // with an SQLite file; a server it cannot reach is a failure it names.
    void cliTakesTheServerUri()
    {
        ServerDatabase server;
        ZARVUM_REQUIRE_SERVER(server);
        QTemporaryDir dir;
        const auto cli = [&](const QString& db, const QStringList& arguments) {
            QProcess process;
            process.start(qEnvironmentVariable("ZARVUM_BINARY_DIR") + QStringLiteral("/src/zarvum-cli"),
                          QStringList{"--db", db, "--ini", dir.filePath("kerio.ini")} + arguments);
            process.waitForFinished(120000);
            return std::pair{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
        };
        QList<QByteArray> pages;
        for (const QString& db : {dir.filePath("zedezi.mdb"), server.uri()}) {
            const QString out = dir.filePath("web.html");
            QCOMPARE(cli(db, {"import", "http", samplePath("http.log"), "--no-resume"}).first, 0);
            QCOMPARE(cli(db, {"report", "web", "--from", "01.10.2026", "--to", "30.11.2026", "--sections", "0,1,2,3",
                              "--out", out})
                         .first,
                     0);
            pages << readFile(out);
        }
        QVERIFY(pages[0].contains("ivanov"));
        QCOMPARE(pages[1], pages[0]);

        const auto [code, message] = cli("postgresql://nobody@127.0.0.1:1/none",
                                         {"import", "http", samplePath("http.log")});
        QCOMPARE(code, 1);
        QVERIFY2(message.contains("127.0.0.1") && message.contains("недоступен"), qPrintable(message));
    }

    void serverErrorsNameServerAndCause_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("cause");
        const QString user = qEnvironmentVariable("PGUSER");
        const QString host = qEnvironmentVariable("PGHOST");
        const QString port = qEnvironmentVariable("PGPORT", "5432");
        const QString base = QStringLiteral("postgresql://%1@%2:%3/").arg(user, host, port);
        QTest::newRow("not reachable") << QStringLiteral("postgresql://%1@127.0.0.1:1/x").arg(user) << QString()
                                       << "сервер 127.0.0.1 недоступен";
        QTest::newRow("no such database") << base + "nosuchbase" << QString() << "нет базы данных «nosuchbase»";
        QTest::newRow("wrong password") << base + qEnvironmentVariable("PGDATABASE") << "wrong-password"
                                        << "не принял имя пользователя или пароль";
        QTest::newRow("password in the uri") << QStringLiteral("postgresql://%1:secret@%2:%3/x").arg(user, host, port)
                                             << QString() << "пароль в адресе не принимается";
        QTest::newRow("no database named") << QStringLiteral("postgresql://%1:secret@%2:%3").arg(user, host, port)
                                           << QString() << "адрес сервера записан неверно";
        QTest::newRow("one slash") << QStringLiteral("postgresql:/x") << QString() << "адрес сервера записан неверно";
        QTest::newRow("option smuggling") << base + "x?sslmode=disable%20host%3Devil" << QString() << "записан неверно";
    }

    void serverErrorsNameServerAndCause()
    {
        QFETCH(QString, uri);
        QFETCH(QString, password);
        QFETCH(QString, cause);
        if (!qEnvironmentVariableIsSet("PGHOST"))
            QSKIP(ServerDatabase::skipReason());
        const QByteArray realPassword = qgetenv("PGPASSWORD");
        const auto restore = qScopeGuard([&] { qputenv("PGPASSWORD", realPassword); });
        if (!password.isEmpty())
            qputenv("PGPASSWORD", password.toUtf8());
        Database db(uri);
        try {
            db.ensureOpen();
            QFAIL("no error");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(cause), qPrintable(e.message()));
            QVERIFY2(!e.message().contains("secret"), qPrintable(e.message()));
        }
        QVERIFY(!db.isOpen());
    }

    // A server database where another program keeps a table of our name
    // with other columns is refused in words that say so, before anything
    // of ours is created in it.
    void otherProgramsTableOnTheServerIsRefused()
    {
        test::ServerDatabase server;
        ZARVUM_REQUIRE_SERVER(server);
        const QString connection = QStringLiteral("other-program");
        const auto tables = [&] {
            QSqlDatabase other = QSqlDatabase::database(connection);
            QSqlQuery q(other);
            QStringList names;
            q.exec("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' ORDER BY 1");
            while (q.next())
                names << q.value(0).toString();
            return names;
        };
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QPSQL", connection);
            other.setDatabaseName(server.name());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("CREATE TABLE http (a text, b bigint)"));
            Database db(server.uri());
            const QString message = test::errorOf([&] { db.ensureOpen(); });
            QVERIFY2(message.contains("есть таблица http без столбца datatimes"), qPrintable(message));
            QVERIFY(!db.isOpen());
            QCOMPARE(tables(), QStringList{"http"});
        }
        QSqlDatabase::removeDatabase(connection);
    }

    // The server closes the connection while an import streams its rows:
    // nothing is stored, the resume keys stay, the message says what
    // happened, and the next import (the connection opened anew) stores all.
    void lostConnectionRollsBackTheImport()
    {
        EngineFixture f(QStringLiteral("postgresql"));
        if (!f.available())
            QSKIP(ServerDatabase::skipReason());
        qint64 backend = 0;
        {
            RowSet pid = f.db->select("SELECT pg_backend_pid() AS pid");
            QVERIFY(pid.next());
            backend = pid.number("pid");
        }
        QByteArray log;
        const QByteArray sample = readFile(samplePath("http.log"));
        for (int i = 0; i < 40; ++i)
            log += sample;
        const QString path = writeFile(f.dir, "http.log", log);
        ImportOptions o;
        o.kind = LogKind::Web;
        o.path = path;
        o.resume = false;
        bool terminated = false;
        try {
            test::importWithSettings(*f.db, f.iniPath, o, [&](qint64 read, qint64 total) {
                if (!terminated && read > total / 2) {
                    ServerDatabase::adminExecute(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
                    terminated = true;
                }
            });
            QFAIL("the import did not notice");
        } catch (const Error& e) {
            QVERIFY(terminated);
            QVERIFY2(e.message().contains("соединение с сервером потеряно") &&
                         e.message().contains(f.db->displayName()),
                     qPrintable(e.message()));
        }
        QCOMPARE(ReadIniString(f.iniPath, "setup", "EndHttpOffset"), QString());
        QCOMPARE(count(*f.db, "http"), 0);
        const ImportSummary again = importLog(*f.db, f.iniPath, LogKind::Web, path);
        EngineFixture reference(QStringLiteral("sqlite"));
        const ImportSummary once = importLog(*reference.db, reference.iniPath, LogKind::Web, samplePath("http.log"));
        QCOMPARE(again.stored, 40 * once.stored);
        QCOMPARE(count(*f.db, "http"), again.stored);
    }

    void oddRowsGiveTheSamePage_data()
    {
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<bool>("exclusion");
        QTest::addColumn<QDate>("end");
        const QStringList all{"", "Alice", "alice", "bob", "carol", "dave", "o'neil", "zed", "Борис", "борис"};
        QTest::newRow("all users") << all << false << QDate(2007, 3, 31);
        QTest::newRow("all users, sites excluded") << all << true << QDate(2007, 3, 31);
        QTest::newRow("some users") << QStringList{"bob", "борис", "nobody", "zed"} << false << QDate(2007, 3, 31);
        QTest::newRow("some users, sites excluded")
            << QStringList{"bob", "Борис", "carol"} << true << QDate(2007, 3, 31);
        QTest::newRow("no user") << QStringList{} << false << QDate(2007, 3, 31);
        QTest::newRow("one day") << all << true << QDate(2007, 1, 5);
    }

    // The web summary that a server groups itself is the page SQLite's pass
    // over the rows gives, byte for byte.
    void oddRowsGiveTheSamePage()
    {
        QFETCH(QStringList, users);
        QFETCH(bool, exclusion);
        QFETCH(QDate, end);
        EngineFixture sqlite(QStringLiteral("sqlite"));
        EngineFixture server(QStringLiteral("postgresql"));
        if (!server.available())
            QSKIP(ServerDatabase::skipReason());
        insertOddWebRows(*sqlite.db);
        insertOddWebRows(*server.db);
        ReportRequest r;
        r.kind = LogKind::Web;
        r.start = QDate(2007, 1, 5);
        r.end = end;
        r.users = users;
        r.sections = {true, true, true, true};
        r.priceIn = QStringLiteral(" 1,50");
        r.siteListActive = exclusion;
        r.siteList = QStringLiteral("http://ADS;\r\nhttp://прим;http://a_;");
        r.locale = QLocale(QLocale::Russian, QLocale::Russia);

        // Rows written past an import are summed from the rows; the next
        // import counts the sums the server keeps again, NULLs, sums past
        // 2^63 and all, and the page comes from those.
        const QString log = writeFile(sqlite.dir, "later.log", webLine("later", 1));
        for (const bool summed : {false, true}) {
            if (summed) {
                importLog(*sqlite.db, sqlite.iniPath, LogKind::Web, log);
                importLog(*server.db, server.iniPath, LogKind::Web, log);
            }
            QCOMPARE(webSumsUsable(*server.db), summed);
            const QString page = buildSummaryBodyWith(*sqlite.db, r, WebSummaryPlan::OnePass);
            const QString serverPage = buildSummaryBodyWith(*server.db, r, WebSummaryPlan::OnePass);
            QVERIFY2(page == serverPage, qPrintable(firstDifference(page, serverPage)));
            if (users.contains(QStringLiteral("zed")) && end.month() == 3)
                QVERIFY(page.contains(QStringLiteral("big.com"))); // the site whose sum passes 2^63
        }
        QCOMPARE(sumsDifferFromRows(*server.db), 0);
    }

    void sumsFollowTheRows_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("summed");
        const auto row = [](const char* name, const QString& steps, bool summed) {
            QTest::newRow(name) << steps.split(QLatin1Char(' ')) << summed;
        };
        row("an import", "import", true);
        row("two imports", "import more", true);
        row("a row added by another program", "import insert", false);
        row("a row added by a user who may only add rows", "import insert-as-writer", false);
        row("rows changed", "import update", false);
        row("rows deleted", "import delete", false);
        row("the table emptied", "import truncate", false);
        row("another program, then an import", "import insert update more", true);
        row("a rolled back import", "import rollback", true);
        row("trigger disabled", "import disable", false);
        row("trigger disabled, then an import", "import disable insert more", true);
        row("trigger dropped, then an import", "import drop insert more", true);
        row("another program's write still open", "import stale open more", false);
        row("sums past 2^63", "import large", true);
        row("sums past 2^63 of another program", "import insert-large more", true);
        row("days out of order, sent in pieces", "import days", true);
        row("a partitioned table", "partition import more", false);
        row("rows before the sums", "old import", true);
    }

    // The sums a server keeps beside the web rows equal the rows' sums
    // whenever the summary reads them; whatever else writes the rows makes
    // the summary read the rows, until an import counts the sums again. The
    // page is the same either way.
    void sumsFollowTheRows()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, summed);
        EngineFixture f(QStringLiteral("postgresql"));
        if (!f.available())
            QSKIP(ServerDatabase::skipReason());
        Database& db = *f.db;
        const auto importText = [&](const char* name, const QByteArray& text) {
            importLog(db, f.dir.filePath(QString::fromLatin1(name) + ".ini"), LogKind::Web,
                      writeFile(f.dir, QString::fromLatin1(name) + ".log", text));
        };
        const qint64 huge = 6'000'000'000'000'000'000;
        std::unique_ptr<Database> other;
        const auto closeOther = qScopeGuard([&other] {
            if (other)
                other->rollback();
        });
        for (const QString& step : steps) {
            if (step == "import") {
                importText("first", steadyLog(300) + sizedLine("zed", "a.example", "0"));
            } else if (step == "more") {
                importText("more", webLines(1, 40) + sizedLine("zed", "b.example", "5"));
            } else if (step == "old") {
                // A database an earlier version filled: rows, no sums.
                for (const QVariantList& r : test::oddWebRows())
                    test::insertWebRow(db, r);
            } else if (step == "insert") {
                test::insertWebRow(db, {"03.03.2007", dayStamp(QDate(2007, 3, 3)), "10.0.0.9", "zed", "http://x", 7});
            } else if (step == "insert-as-writer") {
                db.execute(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = "
                                          "'zarvum_writer') THEN CREATE ROLE zarvum_writer; END IF; END$$"));
                db.execute(QStringLiteral("GRANT INSERT ON http TO zarvum_writer"));
                db.execute(QStringLiteral("SET ROLE zarvum_writer"));
                test::insertWebRow(db, {"03.03.2007", dayStamp(QDate(2007, 3, 3)), "10.0.0.9", "zed", "http://x", 7});
                db.execute(QStringLiteral("RESET ROLE"));
            } else if (step == "insert-large") {
                for (int i = 0; i < 2; ++i)
                    test::insertWebRow(db, {"03.03.2007", dayStamp(QDate(2007, 3, 3)), "10.0.0.9", "zed", "http://big",
                                            huge});
            } else if (step == "stale") {
                db.execute(QStringLiteral("UPDATE http_sums_state SET stale = true"));
            } else if (step == "open") {
                // Another program's transaction that has written a row and
                // stays open: the next import counts no sums (it does not
                // wait for it), and stores its lines all the same.
                other = std::make_unique<Database>(f.location);
                other->beginTransaction();
                test::insertWebRow(*other,
                                   {"03.03.2007", dayStamp(QDate(2007, 3, 3)), "10.0.0.9", "zed", "http://x", 7});
            } else if (step == "update") {
                db.execute(QStringLiteral("UPDATE http SET Users = 'user0' WHERE Users = 'user1'"));
            } else if (step == "delete") {
                db.execute(QStringLiteral("DELETE FROM http WHERE Users = 'user2'"));
            } else if (step == "truncate") {
                db.execute(QStringLiteral("TRUNCATE http"));
            } else if (step == "disable") {
                db.execute(QStringLiteral("ALTER TABLE http DISABLE TRIGGER zarvum_http_written"));
            } else if (step == "drop") {
                db.execute(QStringLiteral("DROP TRIGGER zarvum_http_written ON http"));
            } else if (step == "partition") {
                db.execute(QStringLiteral("DROP TABLE http"));
                db.execute(QStringLiteral("CREATE TABLE http (datatimes text, Datka text, UDatka bigint, IPklient "
                                          "text, Users text, Url text, Syte text, Sizes bigint)"
                                          " PARTITION BY RANGE (UDatka)"));
                db.execute(QStringLiteral("CREATE TABLE http_all PARTITION OF http DEFAULT"));
            } else if (step == "rollback") {
                db.beginTransaction();
                {
                    BulkInsert insert(db,
                                      "INSERT INTO http (datatimes,Datka,UDatka,IPklient,Users,Url,Syte,Sizes) VALUES "
                                      "(?,?,?,?,?,?,?,?)");
                    for (int i = 1; i <= 7; ++i)
                        insert.bindText(i, "x");
                    insert.bindInt64(3, 1);
                    insert.bindInt64(8, 1);
                    for (int i = 0; i < 100; ++i)
                        insert.insert();
                }
                db.rollback();
            } else if (step == "large") {
                // One key's sum, and its day's, past 2^63 in one import (a
                // line's size has at most 18 digits).
                QByteArray text;
                for (int i = 0; i < 10; ++i)
                    text += sizedLine("zed", "big", "999999999999999999");
                importText("large", text + sizedLine("zed", "small", "999999999999999999"));
            } else if (step == "days") {
                // Three days, a site seen on each of them, the first day met
                // again after the third, and the sums sent every few keys.
                BulkInsert::setSumsSendBytes(200);
                const auto restore = qScopeGuard([] { BulkInsert::setSumsSendBytes(size_t(16) << 20); });
                QByteArray text;
                for (const char* day : {"01", "02", "03", "01"}) {
                    for (int i = 0; i < 40; ++i)
                        text += "10.0.0." + QByteArray::number(i % 3) + " - u" + QByteArray::number(i % 5) + " [" +
                                day + "/Mar/2007:10:00:00 +0400] \"GET http://s" + QByteArray::number(i % 7) +
                                "/ HTTP/1.1\" 200 " + QByteArray::number(i) + " +0\n";
                }
                importText("days", text);
            } else {
                QFAIL(qPrintable("no such step " + step));
            }
        }
        QCOMPARE(webSumsUsable(db), summed);
        if (summed) {
            QCOMPARE(sumsDifferFromRows(db), 0);
            // The first summary is planned with statistics of the sums.
            RowSet analysed = db.select(
                QStringLiteral("SELECT bool_and(reltuples >= 0) AS known FROM pg_class"
                               " WHERE oid IN ('http_sums'::regclass, 'http_day_sums'::regclass)"));
            QVERIFY(analysed.next() && analysed.value(QStringLiteral("known")).toBool());
        }

        ReportRequest r;
        r.kind = LogKind::Web;
        r.start = QDate(2000, 1, 1);
        r.end = QDate(2100, 1, 1);
        r.users = selectionUsers(db, r.kind, r.start, r.end);
        r.sections = {true, true, true, true};
        r.priceIn = QStringLiteral(" 1,50");
        r.locale = QLocale(QLocale::Russian, QLocale::Russia);
        for (const bool siteList : {false, true}) {
            r.siteListActive = siteList;
            r.siteList = QStringLiteral("http://site1;http://A.EXAMPLE;http://big;");
            const QString page = buildSummaryBody(db, r);
            QVERIFY(r.users.isEmpty() || page.contains(QLatin1String("<td")));
            if (!summed)
                continue;
            // The same page from the rows.
            db.execute(QStringLiteral("UPDATE http_sums_state SET stale = true"));
            QVERIFY(!webSumsUsable(db));
            const QString fromRows = buildSummaryBody(db, r);
            db.execute(QStringLiteral("UPDATE http_sums_state SET stale = false"));
            QVERIFY2(page == fromRows, qPrintable(firstDifference(fromRows, page)));
        }
    }

    void resumeCases_data()
    {
        addEngineColumn();
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("step"); // what happens between the two imports
        for (const char* engine : {"sqlite", "postgresql"}) {
            for (const ResumeMethod method : {ResumeMethod::Offset, ResumeMethod::Time}) {
                for (const char* step : {"appended", "same-second tail", "rotated", "killed after commit"}) {
                    QTest::addRow("%s, %s, %s", engine, method == ResumeMethod::Offset ? "offset" : "time", step)
                        << QString::fromLatin1(engine) << int(method) << QString::fromLatin1(step);
                }
            }
        }
    }

    // Where an import stopped comes from the ledger in the database on both
    // engines: a grown file continues, only the lines of the last second
    // beyond those stored are new, a rotated log's unread tail comes first,
    // and a program killed between its commit and the settings file doubles
    // nothing.
    void resumeCases()
    {
        QFETCH(QString, engine);
        QFETCH(int, method);
        QFETCH(QString, step);
        ZARVUM_OPEN_ENGINE(f, engine);
        const QString path = f.dir.filePath("server.log");
        const auto import = [&](const std::function<void()>& afterCommit = {}) {
            ImportOptions o;
            o.kind = LogKind::Web;
            o.path = path;
            o.method = ResumeMethod(method);
            o.afterCommit = afterCommit;
            return test::importWithSettings(*f.db, f.iniPath, o);
        };
        const auto write = [&](const QByteArray& bytes) { writeFile(f.dir, "server.log", bytes); };

        QStringList expected;
        qint64 newLines = 0;
        if (step == QLatin1String("appended")) {
            write(webLines(1, 3));
            import();
            write(webLines(1, 5));
            expected = users({"u1", "u2", "u3", "u4", "u5"});
            newLines = 2;
        } else if (step == QLatin1String("same-second tail")) {
            write(webLine("a", 5) + webLine("b", 5));
            import();
            write(webLine("a", 5) + webLine("b", 5) + webLine("c", 5) + webLine("d", 6));
            expected = users({"a", "b", "c", "d"});
            newLines = 2;
        } else if (step == QLatin1String("rotated")) {
            write(webLines(1, 3));
            import();
            write(webLines(1, 5));
            QVERIFY(QFile::rename(path, f.dir.filePath("server.log.1")));
            write(webLines(6, 7));
            expected = users({"u1", "u2", "u3", "u4", "u5", "u6", "u7"});
            newLines = 4;
        } else {
            write(webLines(1, 2));
            import();
            const QByteArray iniBefore = readFile(f.iniPath);
            write(webLines(1, 4));
            struct Killed {};
            QVERIFY_THROWS_EXCEPTION(Killed, import([] { throw Killed{}; }));
            QCOMPARE(readFile(f.iniPath), iniBefore); // the mirror still says line 2
            write(webLines(1, 5));
            expected = users({"u1", "u2", "u3", "u4", "u5"});
            newLines = 1;
        }
        const ImportSummary s = import();
        QCOMPARE(s.stored, newLines);
        QCOMPARE(storedUsers(*f.db), expected);
        QCOMPARE(ReadIniString(f.iniPath, "setup", "EndHttpOffset"), QString::number(QFileInfo(path).size()));
        // A further import of the same file adds nothing, by either method.
        for (const ResumeMethod again : {ResumeMethod::Offset, ResumeMethod::Time}) {
            ImportOptions o;
            o.kind = LogKind::Web;
            o.path = path;
            o.method = again;
            QCOMPARE(test::importWithSettings(*f.db, f.iniPath, o).stored, 0);
        }
        QCOMPARE(storedUsers(*f.db), expected);
    }

    void twoImportsAtOnce_data()
    {
        addEngineColumn();
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("appended"); // the database holds the first part of the file already
        for (const char* engine : {"sqlite", "postgresql"}) {
            for (const char* method : {"offset", "time"}) {
                QTest::addRow("%s, %s, whole file", engine, method)
                    << QString::fromLatin1(engine) << QString::fromLatin1(method) << false;
                QTest::addRow("%s, %s, appended file", engine, method)
                    << QString::fromLatin1(engine) << QString::fromLatin1(method) << true;
            }
        }
    }

    // Two administrators start the import of the same log at the same moment
    // (two programs against one database, one settings file): every line is
    // stored once, one of the two stores the new lines and the other, which
    // waited for it, continues where it ended and finds nothing new.
    void twoImportsAtOnce()
    {
        QFETCH(QString, engine);
        QFETCH(QString, method);
        QFETCH(bool, appended);
        ZARVUM_OPEN_ENGINE(f, engine);
        constexpr int kLines = 60000;
        const QByteArray log = steadyLog(kLines);
        const QString path = f.dir.filePath("access.log");
        // Cut inside a second, so that the time method must count its lines.
        const int before = appended ? kLines / 2 + 1 : 0;
        if (appended) {
            qsizetype cut = 0;
            for (int i = 0; i < before; ++i)
                cut = log.indexOf('\n', cut) + 1;
            writeFile(f.dir, "access.log", log.left(cut));
            ImportOptions o;
            o.kind = LogKind::Web;
            o.path = path;
            QCOMPARE(test::importWithSettings(*f.db, f.iniPath, o).stored, before);
        }
        writeFile(f.dir, "access.log", log);
        f.db.reset(); // the test holds no connection while the two run

        QList<std::shared_ptr<QProcess>> imports;
        for (int i = 0; i < 2; ++i) {
            auto process = std::make_shared<QProcess>();
            process->setProgram(qEnvironmentVariable("ZARVUM_BINARY_DIR") + QStringLiteral("/src/zarvum-cli"));
            process->setArguments(
                {"--db", f.location, "--ini", f.iniPath, "import", "http", path, "--resume", "--method", method});
            imports << process;
        }
        for (const auto& process : imports)
            process->start();
        for (const auto& process : imports)
            QVERIFY2(process->waitForStarted(), qPrintable(process->program()));
        QList<qint64> stored;
        QString lastTime;
        // Counts are grouped by no-break spaces («1\u00A0000»).
        static const QRegularExpression summary(
            QStringLiteral("Загружено строк: ([\\d\\x{00A0}]+); пропущено: 0; последняя запись: (\\S+)"));
        for (const auto& process : imports) {
            QVERIFY(process->waitForFinished(120000));
            const QString out = QString::fromUtf8(process->readAllStandardOutput());
            const QString err = QString::fromUtf8(process->readAllStandardError());
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0, qPrintable(out + err));
            const QRegularExpressionMatch m = summary.match(out);
            QVERIFY2(m.hasMatch(), qPrintable(out + err));
            stored << m.captured(1).remove(QChar(0x00A0)).toLongLong();
            lastTime = m.captured(2);
        }
        std::sort(stored.begin(), stored.end());
        QCOMPARE(stored, (QList<qint64>{0, kLines - before}));
        QCOMPARE(lastTime, QStringLiteral("01/Oct/2026:13:33:19")); // both end with the last line of the file

        Database db(f.location);
        QCOMPARE(count(db, "http"), qint64(kLines));
        {
            RowSet doubles = db.select("SELECT Url FROM http GROUP BY Url HAVING count(*) > 1");
            QVERIFY(!doubles.next());
        }
        {
            RowSet ledger = db.select("SELECT count(*) AS n, max(end_offset) AS e FROM imported_ranges");
            QVERIFY(ledger.next());
            QCOMPARE(ledger.number("n"), appended ? 2 : 1);
            QCOMPARE(ledger.number("e"), qint64(log.size()));
        }
        // The settings file mirrors the end of the file, whichever import wrote last.
        QCOMPARE(ReadIniString(f.iniPath, "setup", "EndHttpOffset"), QString::number(log.size()));
        QCOMPARE(ReadIniString(f.iniPath, "setup", "EndTimeHttp"), lastTime);
    }

    // Imports of one log take turns; imports of the other log do not wait.
    void importsOfOneLogTakeTurns()
    {
        EngineFixture f(QStringLiteral("postgresql"));
        if (!f.available())
            QSKIP(ServerDatabase::skipReason());
        f.db->beginTransaction();
        f.db->lockLog("http");
        std::atomic<bool> httpLocked = false;
        std::atomic<bool> mailLocked = false;
        const QString uri = f.location;
        const auto lockIn = [&uri](const char* table, std::atomic<bool>& done) {
            Database other(uri);
            other.beginTransaction();
            other.lockLog(QString::fromLatin1(table));
            done = true;
            other.commit();
        };
        std::thread mail([&] { lockIn("mail", mailLocked); });
        std::thread http([&] { lockIn("http", httpLocked); });
        mail.join();
        QVERIFY(mailLocked);
        QTest::qWait(300);
        QVERIFY(!httpLocked); // still waiting for the first import
        f.db->commit();
        http.join();
        QVERIFY(httpLocked);
    }
};

QTEST_MAIN(TstBothEngines)
#include "tst_BothEngines.moc"

/*
 * Checks that the one-pass web summary plan renders the same page body as the statement-based
 * plan. Each test fills the http table with awkward rows: odd users, many distinct values, or
 * sizes the pass cannot handle. It then builds a ReportRequest and calls scanWebSummary, which
 * returns a value only when the pass can reproduce the data. Finally it compares
 * buildSummaryBodyWith for WebSummaryPlan::Statements and WebSummaryPlan::OnePass. Every test
 * opens its own database file in one shared temporary folder and first empties the http table.
 */
#include "common/DayStamp.h"
#include "reports/ReportRequest.h"
#include "reports/Reports.h"
#include "reports/WebSummaryScan.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zarvum;

namespace {

struct WebRow {
    QVariant datka;
    qint64 udatka;
    QVariant ip;
    QVariant user;
    QVariant site;
    QVariant size;
};

void insert(Database& db, const WebRow& r)
{
    // Writes empty text into datatimes and Url and binds the other six columns in WebRow order, so
    // a null QVariant becomes a NULL column.
    db.execute("INSERT INTO http (datatimes, Datka, UDatka, IPklient, Users, Url, Syte, Sizes) VALUES "
               "('',?,?,?,?,'',?,?)",
               {r.datka, r.udatka, r.ip, r.user, r.site, r.size});
}

// Day stamp of 5 Jan 2007, the single day the fallback test's rows and request cover.
const qint64 kJan5 = dayStamp(QDate(2007, 1, 5));


} // namespace

class TstWebSummaryScan : public QObject {
    Q_OBJECT
private:
    // Shared by every test function; data rows of one test reuse the same file name, which is why
    // each test deletes the http rows before inserting.
    QTemporaryDir m_dir;

private slots:
    void onePassEqualsStatements_data()
    {
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<bool>("exclusion");
        QTest::addColumn<QDate>("end");
        // Mixes an empty name, case pairs in Latin and Cyrillic, and a quote, so both plans must
        // treat user matching alike.
        const QStringList all{"", "Alice", "alice", "bob", "carol", "dave", "o'neil", "Борис", "борис"};
        QTest::newRow("all users") << all << false << QDate(2007, 2, 28);
        QTest::newRow("all users, sites excluded") << all << true << QDate(2007, 2, 28);
        QTest::newRow("some users") << QStringList{"bob", "борис", "nobody"} << false << QDate(2007, 2, 28);
        QTest::newRow("some users, sites excluded")
            << QStringList{"bob", "Борис", "carol"} << true << QDate(2007, 3, 31);
        QTest::newRow("no user") << QStringList{} << false << QDate(2007, 2, 28);
        QTest::newRow("one day") << all << true << QDate(2007, 1, 5);
    }
    void onePassEqualsStatements()
    {
        QFETCH(QStringList, users);
        QFETCH(bool, exclusion);
        QFETCH(QDate, end);
        Database db(m_dir.filePath("odd.mdb"));
        // Without this the rows of the previous data row, kept in the same file, would be counted
        // twice.
        db.execute("DELETE FROM http");
        for (const QVariantList& r : test::oddWebRows())
            test::insertWebRow(db, r);
        ReportRequest r;
        r.kind = LogKind::Web;
        r.start = QDate(2007, 1, 5);
        r.end = end;
        r.users = users;
        r.sections = {true, true, true, true};
        // Price with a leading blank and a comma decimal, read under the Russian locale set below.
        r.priceIn = " 1,50";
        r.siteListActive = exclusion;
        // The list mixes ';' and CR LF separators, capitals, Cyrillic and an underscore, and is
        // only applied when exclusion is true.
        r.siteList = "http://ADS;\r\nhttp://прим;http://a_;";
        r.locale = QLocale(QLocale::Russian, QLocale::Russia);

        // The pass must accept these rows; otherwise the comparison below would only test the
        // fallback.
        QVERIFY(scanWebSummary(db, r).has_value());
        const QString statements = buildSummaryBodyWith(db, r, WebSummaryPlan::Statements);
        QCOMPARE(buildSummaryBodyWith(db, r, WebSummaryPlan::OnePass), statements);
    }

    // Enough distinct values of every length from 0 to 40 bytes that the
    // tables of values grow several times, each site also in capitals and
    // Cyrillic, the rows once in runs of one value and once interleaved, so
    // that a value is found again by its table and by the last row alike.
    void manyDistinctValuesEqualStatements_data()
    {
        QTest::addColumn<bool>("runs");
        QTest::newRow("runs of one value") << true;
        QTest::newRow("interleaved") << false;
    }
    void manyDistinctValuesEqualStatements()
    {
        QFETCH(bool, runs);
        Database db(m_dir.filePath("many.mdb"));
        db.execute("DELETE FROM http");
        QStringList users;
        db.beginTransaction();
        for (int i = 0; i < 3000; ++i) {
            // With runs, each k fills seven consecutive rows. Interleaved, each k from 0 to 2999
            // occurs once but out of order; for example i=1 gives k=1919.
            const int k = runs ? i / 7 : (i * 7919) % 3000;
            const QString user = QString(k % 41, QChar('u')) + QString::number(k);
            const QString tail = QString::number(k % 450);
            // Worked case k=45: the user is "uuuu45", and the site is twelve 'x' plus "45".
            // Because 45 % 3 == 0 it is upper-cased, the row falls on 15 Feb 2007, and its size is
            // 45000 plus i.
            QString site = QStringLiteral("http://") + QString(k % 33, QChar(k % 2 ? 'x' : QChar(0x0436))) + tail;
            if (k % 3 == 0)
                site = site.toUpper();
            const QDate day = QDate(2007, 1, 1).addDays(k % 59);
            insert(db, {day.toString("dd.MM.yyyy"), dayStamp(day), QStringLiteral("10.0.%1.%2").arg(k % 5).arg(k % 77),
                        user, site, k * 1000 + i});
            users << user;
        }
        db.commit();
        users.removeDuplicates();
        ReportRequest r;
        r.kind = LogKind::Web;
        r.start = QDate(2007, 1, 1);
        r.end = QDate(2007, 2, 28);
        // Leaves out the last ten distinct users so some rows fall outside the filter.
        r.users = users.mid(0, users.size() - 10);
        r.sections = {true, true, true, true};
        r.priceIn = " 1,50";
        r.siteListActive = true;
        r.siteList = "http://xxx1;http://ЖЖЖ2";
        r.locale = QLocale(QLocale::Russian, QLocale::Russia);

        QVERIFY(scanWebSummary(db, r).has_value());
        const QString statements = buildSummaryBodyWith(db, r, WebSummaryPlan::Statements);
        // Guards that the page is large, so the equality below compares real content.
        QVERIFY(statements.count("<tr") > 1000);
        QCOMPARE(buildSummaryBodyWith(db, r, WebSummaryPlan::OnePass), statements);
    }

    void valuesThePassCannotReproduceFallBack_data()
    {
        QTest::addColumn<QVariant>("size");
        QTest::newRow("fraction") << QVariant(1.5);
        QTest::newRow("text") << QVariant("12abc");
    }
    void valuesThePassCannotReproduceFallBack()
    {
        QFETCH(QVariant, size);
        Database db(m_dir.filePath("fallback.mdb"));
        db.execute("DELETE FROM http");
        insert(db, {"05.01.2007", kJan5, "10.0.0.1", "alice", "http://a.com", 100});
        // A fractional or non-numeric size, which makes scanWebSummary return no value.
        insert(db, {"05.01.2007", kJan5, "10.0.0.1", "alice", "http://a.com", size});
        ReportRequest r;
        r.start = r.end = QDate(2007, 1, 5);
        r.users = QStringList{"alice"};
        r.sections = {true, true, true, true};
        QVERIFY(!scanWebSummary(db, r).has_value());
        // The page is the statements' page (or their error).
        QString statements, error;
        try {
            statements = buildSummaryBodyWith(db, r, WebSummaryPlan::Statements);
        } catch (const std::exception& e) {
            error = e.what();
        }
        try {
            // If the statements threw, OnePass must throw the same message, and reaching the
            // isEmpty check then fails.
            QCOMPARE(buildSummaryBodyWith(db, r, WebSummaryPlan::OnePass), statements);
            QVERIFY(error.isEmpty());
        } catch (const std::exception& e) {
            QCOMPARE(QString(e.what()), error);
        }
    }
};

QTEST_GUILESS_MAIN(TstWebSummaryScan)
#include "tst_WebSummaryScan.moc"

/*
 * Runs the SQL filter builders and the user selection lists against small databases filled through
 * the test helpers. A filter's where clause and binds are pasted into a plain SELECT over the http
 * table, so the rows that come back are exactly what the filter lets through. All tests share one
 * temporary directory, with one database file per test. The data-driven tests reuse their file for
 * every row, so they first empty the http table. The other two tests run once over a fresh file.
 */
#include "reports/Reports.h"
#include "reports/SqlFilter.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zarvum;

namespace {

// Writes one web row on the given day from a fixed address, passing the site twice, once with a
// trailing slash appended.
void addWeb(Database& db, QDate day, const QString& user, const QString& site, qint64 size = 1)
{
    test::insertWeb(db, day, "10.0.0.1", user, site + "/", site, size, QString());
}

// In mailSelectionList, tip 1 rows list their recipient as the user and tip 2 rows list their
// sender.
void addMail(Database& db, int tip, QDate day, const QString& from, const QString& to)
{
    test::insertMail(db, tip, day, from, to, 1, "10.0.0.1", 1, QString());
}

// The users of the http rows that pass the filter, sorted.
QStringList webUsersPassing(Database& db, const SqlFilter& filter)
{
    QStringList users;
    // The where clause follows the table name directly, so it must bring its own leading
    // separator. ORDER BY makes the list comparable with the sorted expectations.
    RowSet rows = db.select("SELECT Users FROM http" + filter.whereClause() + " ORDER BY Users", filter.binds);
    while (rows.next())
        users << rows.text("Users");
    return users;
}

QStringList sitesPassing(Database& db, const SqlFilter& filter)
{
    QStringList sites;
    RowSet rows = db.select("SELECT Syte FROM http" + filter.whereClause() + " ORDER BY Syte", filter.binds);
    while (rows.next())
        sites << rows.text("Syte");
    return sites;
}

} // namespace

class TstReportFilters : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void periodIncludesBothDays_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("users");
        // Rows named after their day: the day before the start, the start, a
        // day inside, the end, the day after the end.
        QTest::newRow("January") << QDate(2007, 1, 1) << QDate(2007, 1, 31)
                                 << QStringList{"d01-01", "d01-15", "d01-31"};
        QTest::newRow("one day") << QDate(2007, 1, 15) << QDate(2007, 1, 15) << QStringList{"d01-15"};
        // A reversed period is not swapped: it matches no day.
        QTest::newRow("end before start") << QDate(2007, 1, 31) << QDate(2007, 1, 1) << QStringList{};
        QTest::newRow("no row") << QDate(2008, 1, 1) << QDate(2008, 12, 31) << QStringList{};
    }
    void periodIncludesBothDays()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, users);
        Database db(m_dir.filePath("period.mdb"));
        // Every data row opens the same file, so rows left from the previous row are removed
        // first.
        db.execute("DELETE FROM http");
        // Five days bracket January. Each row's user is its day, e.g. 2007-01-15 gives d01-15, so
        // the January row keeping d01-01 and d01-31 shows that both bounds are inclusive.
        for (const QDate d :
             {QDate(2006, 12, 31), QDate(2007, 1, 1), QDate(2007, 1, 15), QDate(2007, 1, 31), QDate(2007, 2, 1)})
            addWeb(db, d, d.toString("'d'MM-dd"), "http://a.com");
        QCOMPARE(webUsersPassing(db, periodFilter(start, end)), users);
        // The selection list follows the same period.
        QCOMPARE(selectionUsers(db, LogKind::Web, start, end), users);
    }

    void usersAreBoundLiterally_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("passing");
        QTest::newRow("none checked") << QStringList{} << QStringList{};
        QTest::newRow("one") << QStringList{"bob"} << QStringList{"bob"};
        // A quote in a bound value cannot break the statement.
        QTest::newRow("quote") << QStringList{"o'neil"} << QStringList{"o'neil"};
        // If _ and % were wildcards, a_b would also bring axb and a% would bring abc; both rows
        // exist to catch that.
        QTest::newRow("underscore is no wildcard") << QStringList{"a_b"} << QStringList{"a_b"};
        QTest::newRow("percent is no wildcard") << QStringList{"a%"} << QStringList{"a%"};
        QTest::newRow("exact case") << QStringList{"BOB"} << QStringList{};
        // nobody matches no row and is simply absent. The survivors come back in the query's
        // order, with <b>x</b> first.
        QTest::newRow("many") << QStringList{"bob", "a%", "o'neil", "nobody", "<b>x</b>"}
                              << QStringList{"<b>x</b>", "a%", "bob", "o'neil"};
    }
    void usersAreBoundLiterally()
    {
        QFETCH(QStringList, checked);
        QFETCH(QStringList, passing);
        Database db(m_dir.filePath("users.mdb"));
        db.execute("DELETE FROM http");
        for (const char* user : {"bob", "o'neil", "a_b", "axb", "a%", "abc", "<b>x</b>"})
            addWeb(db, QDate(2007, 1, 5), user, "http://a.com");
        QCOMPARE(webUsersPassing(db, userFilter("Users", checked)), passing);
    }

    void siteExclusion_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("remaining");
        const QStringList all{"http://50%off.ru", "http://Ads.com", "http://a_b.ru",   "http://ads.com.evil",
                              "http://axb.ru",    "http://news.ru", "http://пример.рф"};
        // With the list switched off, even a matching item leaves every site.
        QTest::newRow("switched off") << false << "http://ads.com;" << all;
        QTest::newRow("prefix, any case")
            << true << "HTTP://ADS.COM;"
            << QStringList{"http://50%off.ru", "http://a_b.ru", "http://axb.ru", "http://news.ru", "http://пример.рф"};
        QTest::newRow("after the last ; ignored")
            << true << "http://news.ru;http://axb.ru"
            << QStringList{"http://50%off.ru",    "http://Ads.com", "http://a_b.ru",
                           "http://ads.com.evil", "http://axb.ru",  "http://пример.рф"};
        QTest::newRow("empty items exclude nothing")
            << true << ";;http://news.ru;;" << QStringList{"http://50%off.ru",    "http://Ads.com", "http://a_b.ru",
                                                           "http://ads.com.evil", "http://axb.ru",  "http://пример.рф"};
        // Blanks and line breaks around an item are trimmed before matching.
        QTest::newRow("items across lines") << true << "http://news.ru;\r\n  http://axb.ru ;\r\n"
                                            << QStringList{"http://50%off.ru", "http://Ads.com", "http://a_b.ru",
                                                           "http://ads.com.evil", "http://пример.рф"};
        QTest::newRow("underscore literal")
            << true << "http://a_b;" << QStringList{"http://50%off.ru", "http://Ads.com", "http://ads.com.evil",
                                                    "http://axb.ru",    "http://news.ru", "http://пример.рф"};
        QTest::newRow("percent literal") << true << "http://50%;"
                                         << QStringList{"http://Ads.com", "http://a_b.ru",  "http://ads.com.evil",
                                                        "http://axb.ru",  "http://news.ru", "http://пример.рф"};
        // % is literal, and no site begins with it, so nothing is removed; a quote likewise
        // matches nothing.
        QTest::newRow("percent alone") << true << "%;" << all;
        QTest::newRow("quote") << true << "http://o'neil;" << all;
        QTest::newRow("cyrillic ignoring case")
            << true << "HTTP://ПРИМЕР;" << QStringList{"http://50%off.ru",    "http://Ads.com", "http://a_b.ru",
                                                       "http://ads.com.evil", "http://axb.ru",  "http://news.ru"};
    }
    void siteExclusion()
    {
        QFETCH(bool, active);
        QFETCH(QString, list);
        QFETCH(QStringList, remaining);
        Database db(m_dir.filePath("sites.mdb"));
        db.execute("DELETE FROM http");
        for (const char* site : {"http://Ads.com", "http://ads.com.evil", "http://news.ru", "http://a_b.ru",
                                 "http://axb.ru", "http://50%off.ru", "http://пример.рф"})
            addWeb(db, QDate(2007, 1, 5), "u", site);
        // Only the two site-list fields are set; the rest of the request keeps its defaults.
        ReportRequest request;
        request.siteListActive = active;
        request.siteList = list;
        QCOMPARE(sitesPassing(db, zarvum::siteExclusion(request)), remaining);
    }

    void mailSelectionList()
    {
        Database db(m_dir.filePath("mail.mdb"));
        const QDate in(2007, 1, 10);
        addMail(db, 1, in, "ext@out.ru", "zoe@x");
        addMail(db, 1, in, "ext@out.ru", "bob@x");
        addMail(db, 1, in, "ext@out.ru", "bob@x");
        // The duplicate recipient rows and this sender row all name bob@x, which appears once in
        // the list.
        addMail(db, 2, in, "bob@x", "ext@out.ru");   // already listed as a recipient
        addMail(db, 2, in, "Bob@x", "ext@out.ru");   // another mailbox by exact comparison
        addMail(db, 2, in, "alice@x", "ext@out.ru"); // a sender only
        addMail(db, 1, QDate(2007, 3, 1), "ext@out.ru", "late@x");
        addMail(db, 2, QDate(2006, 12, 31), "early@x", "ext@out.ru");
        // Senders of incoming mail and recipients of outgoing mail are not users.
        QCOMPARE(selectionUsers(db, LogKind::Mail, QDate(2007, 1, 1), QDate(2007, 2, 28)),
                 (QStringList{"alice@x", "Bob@x", "bob@x", "zoe@x"}));
        // late@x and early@x fall outside January to February and show up only when the period
        // covers their day.
        QCOMPARE(selectionUsers(db, LogKind::Mail, QDate(2007, 3, 1), QDate(2007, 3, 1)), QStringList{"late@x"});
        // Only mail rows were written to this file, so the web list for the same period is empty.
        QCOMPARE(selectionUsers(db, LogKind::Web, QDate(2007, 1, 1), QDate(2007, 2, 28)), QStringList{});
    }

    void webSelectionListSortedAndDistinct()
    {
        Database db(m_dir.filePath("web.mdb"));
        for (const char* user : {"zoe", "Anna", "anna", "Carl", "bob", "zoe", "Яков", "борис"})
            addWeb(db, QDate(2007, 1, 5), user, "http://a.com");
        QCOMPARE(selectionUsers(db, LogKind::Web, QDate(2007, 1, 5), QDate(2007, 1, 5)),
                 (QStringList{"борис", "Яков", "Anna", "anna", "bob", "Carl", "zoe"}));
    }
};

QTEST_GUILESS_MAIN(TstReportFilters)
#include "tst_ReportFilters.moc"

/*
 * Drives the main window end to end through the real report library. A two-line HTTP log is
 * written to the fixture's folder and loaded, the period is set to April 2006 and all detail
 * sections are ticked. The summary is then built, one user's link is followed, and the back button
 * undoes it. After each step no error dialog may have been recorded, and the history must grow
 * from one entry to two. Going back must show text equal to the summary as first shown.
 */
#include "support/ScriptedDialogs.h"

#include "support/TestSupport.h"
#include "reports/Link.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace zarvum;
using namespace zarvum::test;

// The whole way through the real library: import a log, build the summary,
// follow a link of it.
class TstReportFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void importReportAndDrillDown()
    {
        WindowFixture f;
        const QString log = writeFile(f.dir, "http.log",
                                      "192.168.0.15 - user1 [18/Apr/2006:12:34:56 +0400] \"GET "
                                      "http://intranet/news/today.html HTTP/1.1\" 200 5120 0\r\n"
                                      "192.168.0.16 - Иван [19/Apr/2006:08:00:00 +0400] \"GET http://www.example.com/a "
                                      "HTTP/1.1\" 200 1048576 0\r\n");
        auto window = f.open();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        loadHttpLog(f, window.get(), log);
        QCOMPARE(f.dialogs.errors, QStringList());

        setPeriod(window.get(), QDate(2006, 4, 1), QDate(2006, 4, 30));
        auto* users = control<QListWidget>(window.get(), "CheckUsers");
        // The log names two distinct users, user1 and Иван, so the list holds two entries.
        QCOMPARE(users->count(), 2);
        control<QCheckBox>(window.get(), "CheckAllDetal")->click();
        control<QPushButton>(window.get(), "CreateResult")->click();
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(window->history().count(), 1);
        const QString report = window->currentPage();
        QVERIFY(report.contains("user1"));
        QVERIFY(report.contains("Иван"));

        // The report links to each user's sites.
        QVERIFY(report.contains(makeHref("5", "Иван")));
        window->followLink({"5", "Иван"});
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(window->history().count(), 2);
        QVERIFY(window->currentPage().contains("Посещаемые сайты"));
        QVERIFY(window->currentPage().contains("http://www.example.com"));
        control<QPushButton>(window.get(), "BackHist")->click();
        // The back button must give back text equal to the first summary.
        QCOMPARE(window->currentPage(), report);
    }
};

QTEST_MAIN(TstReportFlow)
#include "tst_ReportFlow.moc"

#include "support/ScriptedDialogs.h"

#include "app/PagedBrowser.h"
#include "reports/Reports.h"
#include "store/Database.h"
#include "viewer/PageFrame.h"
#include "viewer/ViewMarkup.h"

#include <QDateEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace zarvum;
using namespace zarvum::test;

namespace {

// One site with this many addresses, one row each on its analysis page,
// inserted by one statement: row i is http://big/page<i>, the larger i the
// smaller, so the page lists them in the order of i.
constexpr int kRows = 20000;

void fillOneBigSite(Database& db)
{
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO http (datatimes, Datka, UDatka, IPklient, Users, Url, Syte, Sizes) "
                              "SELECT '18/Apr/2006:12:00:00', '18.04.2006', 1145318400, '10.0.0.1', 'user1', "
                              "'http://big/page' || i, 'http://big', 10000000 - i FROM n")
                   .arg(kRows));
}

QString addressOf(int row)
{
    return QStringLiteral("http://big/page%1").arg(row);
}

// Where the view shows a text, or an empty rectangle when the view does not
// hold it.
QRect placeOf(PagedBrowser* view, const QString& text)
{
    const QTextCursor found = view->document()->find(text, 0, QTextDocument::FindWholeWords);
    return found.isNull() ? QRect() : view->cursorRect(found);
}

// Drags the scroll bar to its end, as a reader would, until the view holds
// the whole page; false when it never gets there.
bool scrollToTheEnd(PagedBrowser* view)
{
    QScrollBar* bar = view->verticalScrollBar();
    for (int moves = 0; moves < 1000; ++moves) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        if (!view->hasMoreParts()) {
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            return true;
        }
    }
    return false;
}

} // namespace

class TstLongPageView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // A site analysis of tens of thousands of rows through the real window:
    // the view starts with the first rows, scrolling down brings every row up
    // to the last one, back and forward show the right page again from its
    // top, and the history keeps the whole page text throughout.
    void longPageIsShownInPartsAndKeptWhole()
    {
        WindowFixture f;
        auto window = f.open();
        window->resize(782, 553);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        fillOneBigSite(window->database());
        setPeriod(window.get(), QDate(2006, 4, 1), QDate(2006, 4, 30));
        const Link link{"6", "http://big"};
        const QString page = framePage(buildDetailBody(window->database(), window->currentRequest(), link));
        QVERIFY(page.contains(addressOf(1) + " </td>"));
        QVERIFY(page.contains(addressOf(kRows) + " </td>"));

        const QString home = window->currentPage();
        window->followLink(link);
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(window->currentPage(), page);
        QCOMPARE(window->history().current(), page);

        auto* view = control<PagedBrowser>(window.get(), "WebBrowser");
        QVERIFY(view->hasMoreParts());
        QVERIFY(placeOf(view, addressOf(1)).isValid());
        QVERIFY(placeOf(view, addressOf(kRows)).isNull());
        QCOMPARE(view->verticalScrollBar()->value(), 0);

        QVERIFY(scrollToTheEnd(view));
        // The last row is on the screen at the bottom of the page, and the
        // view holds the very text the whole page gives, rows in order.
        const QRect last = placeOf(view, addressOf(kRows));
        QVERIFY(last.isValid());
        QVERIFY2(view->viewport()->rect().contains(last), qPrintable(QStringLiteral("last row at y %1").arg(last.y())));
        QTextDocument whole;
        whole.setHtml(markupForView(page));
        QCOMPARE(view->toPlainText(), whole.toPlainText());
        QCOMPARE(window->currentPage(), page);

        control<QPushButton>(window.get(), "BackHist")->click();
        QCOMPARE(window->currentPage(), home);
        QVERIFY(!view->hasMoreParts());
        QVERIFY(placeOf(view, addressOf(1)).isNull());
        QVERIFY(view->toPlainText().contains(QStringLiteral("анализ лог файлов")));

        control<QPushButton>(window.get(), "GoHist")->click();
        QCOMPARE(window->currentPage(), page);
        QCOMPARE(window->history().current(), page);
        QVERIFY(view->hasMoreParts());
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QVERIFY(view->viewport()->rect().contains(placeOf(view, addressOf(1))));
        QVERIFY(placeOf(view, addressOf(kRows)).isNull());
        // Parts follow the reader again on the page brought back.
        const int held = view->document()->blockCount();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QVERIFY(view->document()->blockCount() > held);
        QVERIFY(placeOf(view, addressOf(PagedBrowser::kFirstRows + 1)).isValid());

        // End goes on to the last row, the window answering meanwhile; a
        // key pressed on the way stops it where the reader is.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End);
        QVERIFY(view->goingToEnd());
        QTest::keyClick(view, Qt::Key_Up);
        QVERIFY(!view->goingToEnd());
        QCoreApplication::processEvents();
        QVERIFY(view->hasMoreParts());
        QTest::keyClick(view, Qt::Key_End);
        QTRY_VERIFY_WITH_TIMEOUT(!view->goingToEnd(), 300000);
        QVERIFY(!view->hasMoreParts());
        QCoreApplication::processEvents();
        const QRect end = placeOf(view, addressOf(kRows));
        QVERIFY2(view->viewport()->rect().contains(end), qPrintable(QStringLiteral("last row at y %1").arg(end.y())));
        QCOMPARE(view->toPlainText(), whole.toPlainText());
    }
};

QTEST_MAIN(TstLongPageView)
#include "tst_LongPageView.moc"

/*
 * Tests PageHistory, the back and forward list of the viewer. Each data row plays a script of
 * moves and then compares the stored entries, the position, the current page and both flags. The
 * checks read positions as 1-based, position 0 means an empty history, and page(i) is read for i
 * from 1 to count(). Separate tests check that back and forward report whether they moved, that
 * pages are stored exactly, and how steps other than +1 are bounded.
 */
#include "viewer/PageHistory.h"

#include <QTest>

using namespace zarvum;

// Each script is a list of moves: "+X" opens page X (step +1), "<" is "назад",
// ">" is "вперед", "0" empties the history (a new summary report).
class TstPageHistory : public QObject {
    Q_OBJECT
private slots:
    // The key rows show that opening a page after going back replaces only the entry after the
    // current one and keeps the later entries. From A B C at position 1, +D gives A D C at
    // position 2, and forward from there still reaches C.
    void moves_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("canBack");
        QTest::addColumn<bool>("canForward");

        // An empty script leaves no entries, position 0 and both flags false.
        QTest::newRow("nothing shown") << ""
                                       << "" << 0 << false << false;
        QTest::newRow("after start-up: the home page") << "+H"
                                                       << "H" << 1 << false << false;
        QTest::newRow("three pages") << "+A +B +C"
                                     << "A B C" << 3 << true << false;
        QTest::newRow("back twice") << "+A +B +C < <"
                                    << "A B C" << 1 << false << true;
        QTest::newRow("back at the first entry does nothing") << "+A +B < < <"
                                                              << "A B" << 1 << false << true;
        QTest::newRow("forward at the last entry does nothing") << "+A +B >"
                                                                << "A B" << 2 << true << false;
        QTest::newRow("new page replaces the next entry") << "+A +B +C < < +D"
                                                          << "A D C" << 2 << true << true;
        QTest::newRow("then back leads to A") << "+A +B +C < < +D <"
                                              << "A D C" << 1 << false << true;
        QTest::newRow("then forward still leads to C") << "+A +B +C < < +D >"
                                                       << "A D C" << 3 << true << false;
        QTest::newRow("home at entry 2 of 3 replaces entry 3") << "+A +B +C < +H"
                                                               << "A B H" << 3 << true << false;
        QTest::newRow("back then forward keeps the entry") << "+A +B < >"
                                                           << "A B" << 2 << true << false;
        // After clear, the next page starts a list of one, whatever was there before.
        QTest::newRow("report empties the history") << "+H +A +B < 0 +R"
                                                    << "R" << 1 << false << false;
    }
    void moves()
    {
        QFETCH(QString, script);
        QFETCH(QString, entries);
        QFETCH(int, position);
        QFETCH(bool, canBack);
        QFETCH(bool, canForward);

        PageHistory history;
        // Moves are split on blanks, and a token that matches none of the moves is skipped. For
        // +X, the rest of the token after the plus sign is the page text.
        for (const QString& move : script.split(' ', Qt::SkipEmptyParts)) {
            if (move.startsWith('+'))
                history.step(1, move.mid(1));
            else if (move == "<")
                history.back();
            else if (move == ">")
                history.forward();
            else if (move == "0")
                history.clear();
        }
        QStringList shown;
        // Entries are read from 1 to count() inclusive, which matches the positions the rows
        // expect.
        for (int i = 1; i <= history.count(); ++i)
            shown << history.page(i);
        QCOMPARE(shown.join(' '), entries);
        QCOMPARE(history.position(), position);
        // The current page must always be the entry at the reported position.
        QCOMPARE(history.current(), history.page(position));
        QCOMPARE(history.canGoBack(), canBack);
        QCOMPARE(history.canGoForward(), canForward);
    }

    // On an empty history, and at either end of the list, back and forward return false and the
    // current page stays.
    void backAndForwardReportWhetherTheyMoved()
    {
        PageHistory history;
        QVERIFY(!history.back());
        QVERIFY(!history.forward());
        history.step(1, "A");
        history.step(1, "B");
        QVERIFY(history.back());
        QCOMPARE(history.current(), QStringLiteral("A"));
        QVERIFY(!history.back());
        QVERIFY(history.forward());
        QCOMPARE(history.current(), QStringLiteral("B"));
        QVERIFY(!history.forward());
    }

    void pagesAreKeptExactly()
    {
        PageHistory history;
        // The page holds blanks, CRLF, Cyrillic and a percent escape, so the history must store
        // the text without trimming or decoding it.
        const QString page = QStringLiteral("<html><body> Отчет  \r\n<a href=\"5a%20b\">x</body></html>");
        history.step(1, page);
        history.step(1, "other");
        history.back();
        QCOMPARE(history.current(), page);
    }

    // A step other than +1 only moves the position, bounded to the range 0 to count(), and its
    // page text is ignored. From position 2, -1 gives 1 with B still stored, -5 stops at 0, and +7
    // stops at 2, and count stays 2.
    void otherStepsOnlyMoveWithinBounds()
    {
        PageHistory history;
        history.step(1, "A");
        history.step(1, "B");
        history.step(-1, "ignored");
        QCOMPARE(history.position(), 1);
        QCOMPARE(history.page(2), QStringLiteral("B"));
        history.step(-5, "ignored");
        QCOMPARE(history.position(), 0);
        history.step(7, "ignored");
        QCOMPARE(history.position(), 2);
        QCOMPARE(history.count(), 2);
    }
};

QTEST_APPLESS_MAIN(TstPageHistory)
#include "tst_PageHistory.moc"

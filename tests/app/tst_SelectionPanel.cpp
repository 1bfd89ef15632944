/*
 * Exercises the selection panel: the period date edits, the web and mail type buttons, the user
 * and section check lists, the all and none boxes and the month menu. Helpers insert rows straight
 * into the http and mail tables and read stored section marks back from the ini file. Each test
 * can therefore check which users the list offers for a period and type, and which marks are
 * written. Every test opens a fresh window from its own WindowFixture, and the Russian locale set
 * once at start governs date text and sorting.
 */
#include "support/ScriptedDialogs.h"
#include "support/WindowHelpers.h"
#include "app/WindowTexts.h"

#include "common/DayStamp.h"
#include "settings/IniFile.h"
#include "store/Database.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace zarvum;
using namespace zarvum::test;

namespace {

// Reads keys "0" to "3" of one ini section, one per section item. A key never written gives an
// empty entry, which is how the tests tell "nothing stored" apart from "0".
QStringList storedMarks(const QString& iniPath, const QString& section)
{
    QStringList marks;
    for (int i = 0; i < 4; ++i)
        marks << ReadIniString(iniPath, section, QString::number(i));
    return marks;
}

// Fills every column the user list filters on. The day goes in three forms: a log-style timestamp,
// dd.MM.yyyy text and dayStamp. The client, site and size of 100 bytes are fixed.
void addWebRow(Database& db, QDate day, const QString& user)
{
    db.execute("INSERT INTO http (datatimes, Datka, UDatka, IPklient, Users, Url, Syte, Sizes) VALUES (?, ?, ?, ?, ?, "
               "?, ?, ?)",
               {day.toString("dd/MMM/yyyy:12:00:00 +0300"), day.toString("dd.MM.yyyy"), dayStamp(day), "10.0.0.1", user,
                "http://a.ru/", "http://a.ru", 100});
}

// The tip is stored as given. The tests use 1 and 2, and their expected lists show which address
// of each row reaches the user list.
void addMailRow(Database& db, QDate day, int tip, const QString& from, const QString& to)
{
    db.execute("INSERT INTO mail (tip, datatimes, Datka, UDatka, FromMail, ToMail, SizeMail, IpComp) VALUES (?, ?, ?, "
               "?, ?, ?, ?, ?)",
               {tip, day.toString("dd/MMM/yyyy 12:00:00"), day.toString("dd.MM.yyyy"), dayStamp(day), from, to, 100,
                "10.0.0.2"});
}

} // namespace

class TstSelectionPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Typing a date refills the list once, when the date is entered, not
    // for every digit on the way (each fill is a query).
    void typedDateRefillsOnceEntered()
    {
        WindowFixture f;
        auto window = f.open();
        addWebRow(window->database(), QDate(2007, 1, 15), "petrov");
        auto* users = control<QListWidget>(window.get(), "CheckUsers");
        auto* start = control<QDateEdit>(window.get(), "StartDate");
        control<QDateEdit>(window.get(), "EndDate")->setDate(QDate(2007, 1, 31));
        start->setDate(QDate(2007, 1, 20));
        // Start is 20 January and end is 31 January, so the only row, on 15 January, lies outside
        // the period and the list is empty.
        QCOMPARE(itemsOf(users), QStringList());

        window->show();
        // Focusing the edit and selecting its day section makes the key clicks replace just the
        // day digits.
        start->setFocus();
        start->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(start, "10");
        QVERIFY2(start->text().startsWith("10"), qPrintable(start->text()));
        // After "10" the edit's text already shows the new day, but the list has not been
        // refilled, because the date is not yet committed.
        QCOMPARE(itemsOf(users), QStringList()); // not yet entered
        // Return commits the date. The period 10 to 31 January now takes in the 15 January row.
        QTest::keyClick(start, Qt::Key_Return);
        QCOMPARE(start->date(), QDate(2007, 1, 10));
        QCOMPARE(itemsOf(users), QStringList{"petrov"});
    }

    // A date typed whole over the selected field of the window is taken
    // whole and refills the list; a wrong one is refused by a message that
    // names the field, and the period stays.
    void dateTypedWholeIntoTheWindow()
    {
        WindowFixture f;
        auto window = f.open();
        addWebRow(window->database(), QDate(2006, 3, 31), "ivanov");
        auto* users = control<QListWidget>(window.get(), "CheckUsers");
        auto* start = control<QDateEdit>(window.get(), "StartDate");
        auto* end = control<QDateEdit>(window.get(), "EndDate");
        end->setDate(QDate(2006, 3, 31));
        window->show();
        // Waiting until the window is active makes the key clicks below reach the focused date
        // edit.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(itemsOf(users), QStringList{"ivanov"});

        end->setFocus();
        end->selectAll();
        // A whole date typed over the selected text is taken at once. An end of 30 March excludes
        // the 31 March row, so the list empties.
        QTest::keyClicks(end, "30.03.2006");
        QCOMPARE(end->date(), QDate(2006, 3, 30));
        QCOMPARE(itemsOf(users), QStringList());
        end->setFocus();
        end->selectAll();
        // 32.03.2006 is no calendar date, so the end stays 30 March. QTRY_COMPARE waits because
        // the error may be shown from the event loop rather than during the key clicks.
        QTest::keyClicks(end, "32.03.2006");
        QCOMPARE(end->date(), QDate(2006, 3, 30));
        QTRY_COMPARE(f.dialogs.errors.size(), 1);
        QVERIFY2(f.dialogs.errors[0].startsWith(
                     QStringLiteral("Даты «32.03.2006» в поле «Конец периода» нет в календаре")),
                 qPrintable(f.dialogs.errors[0]));
        end->selectAll();
        QTest::keyClicks(end, "31.03.2006");
        QCOMPARE(end->date(), QDate(2006, 3, 31));
        QCOMPARE(itemsOf(users), QStringList{"ivanov"});

        start->setFocus();
        start->selectAll();
        // A start equal to the end is a valid one-day period that still contains the 31 March row,
        // and it raises no new error.
        QTest::keyClicks(start, "31.03.2006");
        QCOMPARE(start->date(), QDate(2006, 3, 31));
        QCOMPARE(itemsOf(users), QStringList{"ivanov"});
        QCOMPARE(f.dialogs.errors.size(), 1);
    }

    void userListFollowsTypeAndPeriod()
    {
        WindowFixture f;
        auto window = f.open();
        Database& db = window->database();
        // The rows on 1 and 31 January test that both ends of the period count. Petrov appears
        // twice to show one item per user, and the 1 February row falls outside the period.
        addWebRow(db, QDate(2007, 1, 1), "ivanov");
        addWebRow(db, QDate(2007, 1, 15), "petrov");
        addWebRow(db, QDate(2007, 1, 15), "petrov");
        addWebRow(db, QDate(2007, 1, 31), "Ёжиков");
        addWebRow(db, QDate(2007, 1, 20), "Petrova");
        addWebRow(db, QDate(2007, 1, 20), "абрамов");
        addWebRow(db, QDate(2007, 2, 1), "sidorov");
        addMailRow(db, QDate(2007, 1, 10), 1, "out@world.ru", "boss@x.ru");
        addMailRow(db, QDate(2007, 1, 10), 2, "boss@x.ru", "friend@world.ru");
        addMailRow(db, QDate(2007, 1, 11), 2, "Boss@x.ru", "friend@world.ru");
        addMailRow(db, QDate(2007, 1, 12), 2, "clerk@x.ru", "friend@world.ru");
        // This March row lies outside every period the test sets, so its addresses never appear.
        addMailRow(db, QDate(2007, 3, 1), 1, "out@world.ru", "late@x.ru");

        auto* users = control<QListWidget>(window.get(), "CheckUsers");
        // A date change refills the list: both days of the period count.
        control<QDateEdit>(window.get(), "EndDate")->setDate(QDate(2007, 1, 31));
        control<QDateEdit>(window.get(), "StartDate")->setDate(QDate(2007, 1, 1));
        // Sorted as people sort names: Russian alphabet first, letter case
        // ignored.
        QCOMPARE(itemsOf(users), (QStringList{"абрамов", "Ёжиков", "ivanov", "petrov", "Petrova"}));
        // With true, itemsOf returns only the ticked items. Equal lists mean every user filled in
        // comes ticked.
        QCOMPARE(itemsOf(users, true), itemsOf(users));

        // Recipients, then senders not yet listed; letter case makes a new item.
        control<QRadioButton>(window.get(), "RadioMail")->click();
        QCOMPARE(itemsOf(users), (QStringList{"Boss@x.ru", "boss@x.ru", "clerk@x.ru"}));
        QCOMPARE(itemsOf(users, true), itemsOf(users));
        // Switching the type also swaps the section list for the mail sections.
        QCOMPARE(itemsOf(control<QListWidget>(window.get(), "CheckDetal")), texts::kMailSections);

        // One day: only what happened that day.
        control<QDateEdit>(window.get(), "StartDate")->setDate(QDate(2007, 1, 12));
        control<QDateEdit>(window.get(), "EndDate")->setDate(QDate(2007, 1, 12));
        QCOMPARE(itemsOf(users), QStringList{"clerk@x.ru"});

        control<QRadioButton>(window.get(), "RadioHttp")->click();
        // No web row falls on 12 January, so the list is empty, and an empty result raises no
        // error.
        QCOMPARE(itemsOf(users), QStringList());
        QCOMPARE(itemsOf(control<QListWidget>(window.get(), "CheckDetal")), texts::kWebSections);
        QCOMPARE(f.dialogs.errors, QStringList());
    }

    void sectionMarksAreStoredAndRestoredPerType()
    {
        WindowFixture f;
        {
            auto window = f.open();
            auto* sections = control<QListWidget>(window.get(), "CheckDetal");
            // Nothing chosen yet: every section is ticked, and nothing stored.
            QCOMPARE(itemsOf(sections, true), texts::kWebSections);
            // Each change stores all four marks of the current type: "1" for a ticked item, "0"
            // for an unticked one. Unticking 0, 2 and 3 gives 0,1,0,0.
            for (int i : {0, 2, 3})
                sections->item(i)->setCheckState(Qt::Unchecked);
            QCOMPARE(storedMarks(f.iniPath, "CheckDetalHTTP"), (QStringList{"0", "1", "0", "0"}));

            control<QRadioButton>(window.get(), "RadioMail")->click();
            QCOMPARE(itemsOf(sections, true), texts::kMailSections);
            // No mail mark has been changed yet, so all four mail keys are still unwritten.
            QCOMPARE(storedMarks(f.iniPath, "CheckDetalMail"), (QStringList{"", "", "", ""}));
            sections->item(1)->setCheckState(Qt::Unchecked);
            sections->item(2)->setCheckState(Qt::Unchecked);
            // Unticking mail items 1 and 2 stores 1,0,0,1 under the mail key, while the web key
            // keeps its own marks.
            QCOMPARE(storedMarks(f.iniPath, "CheckDetalMail"), (QStringList{"1", "0", "0", "1"}));
            QCOMPARE(storedMarks(f.iniPath, "CheckDetalHTTP"), (QStringList{"0", "1", "0", "0"}));

            control<QRadioButton>(window.get(), "RadioHttp")->click();
            // Going back to web restores its stored marks: only item 1, labelled «IP трафик», is
            // ticked.
            QCOMPARE(itemsOf(sections, true), QStringList{"IP трафик"});
            control<QRadioButton>(window.get(), "RadioMail")->click();
            QCOMPARE(itemsOf(sections, true), (QStringList{"Входящая почта", "Сводные итоги"}));
        }
        // The next start shows the web marks.
        auto window = f.open();
        // A new window on the same fixture reads the same ini file and opens on the web type,
        // showing the web marks stored earlier.
        QCOMPARE(itemsOf(control<QListWidget>(window.get(), "CheckDetal"), true), QStringList{"IP трафик"});
        // Refilling the list is not a change of marks: nothing was written.
        QCOMPARE(storedMarks(f.iniPath, "CheckDetalMail"), (QStringList{"1", "0", "0", "1"}));
    }

    void allAndNoneBoxes_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QString>("section");
        QTest::newRow("web") << false << "CheckDetalHTTP";
        QTest::newRow("mail") << true << "CheckDetalMail";
    }
    // Runs once per type. The section column gives the ini key that the all and none boxes for
    // that type must write.
    void allAndNoneBoxes()
    {
        QFETCH(bool, mail);
        QFETCH(QString, section);
        WindowFixture f;
        auto window = f.open();
        if (mail)
            control<QRadioButton>(window.get(), "RadioMail")->click();
        auto* sections = control<QListWidget>(window.get(), "CheckDetal");
        auto* users = control<QListWidget>(window.get(), "CheckUsers");
        // The users are added directly with no tick. The all and none boxes act on whatever items
        // the list holds.
        for (const char* name : {"a", "b", "c"}) {
            auto* item = new QListWidgetItem(name, users);
            item->setCheckState(Qt::Unchecked);
        }
        auto* allDetal = control<QCheckBox>(window.get(), "CheckAllDetal");
        auto* noDetal = control<QCheckBox>(window.get(), "UnCheckAllDetal");
        auto* allUsers = control<QCheckBox>(window.get(), "CheckAllUser");
        auto* noUsers = control<QCheckBox>(window.get(), "UnCheckAllUser");

        allDetal->click();
        QCOMPARE(itemsOf(sections, true).size(), 4);
        // The all-sections box ticks all four items and stores four "1"s under the current type's
        // key. The none box then stores four "0"s.
        QCOMPARE(storedMarks(f.iniPath, section), (QStringList{"1", "1", "1", "1"}));
        noDetal->click();
        QCOMPARE(itemsOf(sections, true), QStringList());
        QCOMPARE(storedMarks(f.iniPath, section), (QStringList{"0", "0", "0", "0"}));

        allUsers->click();
        QCOMPARE(itemsOf(users, true), (QStringList{"a", "b", "c"}));
        noUsers->click();
        QCOMPARE(itemsOf(users, true), QStringList());
        // The box keeps its look after a click, so the second click ticks all the users again. A
        // box that toggled would untick them instead.
        allUsers->click(); // twice: the box never changes its look
        allUsers->click();
        QCOMPARE(itemsOf(users, true), (QStringList{"a", "b", "c"}));

        // Whatever the click did to them, the boxes look as they did.
        QVERIFY(allDetal->isChecked());
        QVERIFY(!noDetal->isChecked());
        QVERIFY(allUsers->isChecked());
        QVERIFY(!noUsers->isChecked());
        // User marks are never stored.
        QCOMPARE(ReadIniString(f.iniPath, "setup", "CheckUsers"), QString());
    }

    void monthMenuCaptions()
    {
        WindowFixture f;
        auto window = f.open();
        auto* menu = control<QMenu>(window.get(), "PopupMounth");
        QStringList names, captions;
        for (QAction* action : menu->actions()) {
            names << action->objectName();
            captions << action->text();
        }
        // The menu holds the actions N1 to N12 in month order, with captions taken from
        // kMonthCaptions.
        QCOMPARE(names, (QStringList{"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "N10", "N11", "N12"}));
        QCOMPARE(captions, texts::kMonthCaptions);
    }

    void monthMenuSetsTheWholeMonth_data()
    {
        QTest::addColumn<QDate>("endBefore");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // The month is taken in the year of the end date before the choice: an end of 15 January
        // 2008 with N12 gives 1 to 31 December 2008. February has 29 days in 2008 and 28 in 2007.
        QTest::newRow("February of a leap year")
            << QDate(2008, 6, 10) << "N2" << QDate(2008, 2, 1) << QDate(2008, 2, 29);
        QTest::newRow("February of 2007") << QDate(2007, 6, 10) << "N2" << QDate(2007, 2, 1) << QDate(2007, 2, 28);
        QTest::newRow("January end date, December")
            << QDate(2008, 1, 15) << "N12" << QDate(2008, 12, 1) << QDate(2008, 12, 31);
        QTest::newRow("September") << QDate(2006, 3, 10) << "N9" << QDate(2006, 9, 1) << QDate(2006, 9, 30);
        QTest::newRow("January") << QDate(2006, 3, 10) << "N1" << QDate(2006, 1, 1) << QDate(2006, 1, 31);
        // An empty choice dismisses the menu. The dates stay at the start the window opened with,
        // 1 January 2003, and the end set before, 10 March 2006.
        QTest::newRow("menu dismissed") << QDate(2006, 3, 10) << "" << QDate(2003, 1, 1) << QDate(2006, 3, 10);
    }
    void monthMenuSetsTheWholeMonth()
    {
        QFETCH(QDate, endBefore);
        QFETCH(QString, choice);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        WindowFixture f;
        auto window = f.open();
        // Only the rows on 29 February 2008 and 1 January 2006 exist, so only a period containing
        // one of those days lists a user.
        addWebRow(window->database(), QDate(2008, 2, 29), "leap");
        addWebRow(window->database(), QDate(2006, 1, 1), "newyear");
        control<QDateEdit>(window.get(), "EndDate")->setDate(endBefore);
        // menuChoice is the object name of the action the scripted menu triggers. menuShown
        // records that the button actually opened the menu.
        f.dialogs.menuChoice = choice;
        control<QPushButton>(window.get(), "SelectMount")->click();
        QVERIFY(f.dialogs.menuShown);
        QCOMPARE(control<QDateEdit>(window.get(), "StartDate")->date(), start);
        QCOMPARE(control<QDateEdit>(window.get(), "EndDate")->date(), end);
        // The lists follow the month just chosen.
        QStringList expected;
        // No expected period contains both rows, so the order in which they are appended never
        // matters.
        if (start <= QDate(2006, 1, 1) && QDate(2006, 1, 1) <= end)
            expected << "newyear";
        if (start <= QDate(2008, 2, 29) && QDate(2008, 2, 29) <= end)
            expected << "leap";
        QCOMPARE(itemsOf(control<QListWidget>(window.get(), "CheckUsers")), expected);
    }
};

QTEST_MAIN(TstSelectionPanel)
#include "tst_SelectionPanel.moc"

/*
 * Qt Test cases that drive the main window through WindowFixture and check what it shows, which
 * messages it raises and what it writes to the settings file. Each slot builds its own fixture.
 * The fixture supplies a temporary folder and an ini path, and its scripted dialogs collect error
 * messages in f.dialogs.errors. The slot then opens a fresh window and reads results back through
 * control<T>, window->history() and ReadIniString. Data-driven slots take their rows from the
 * matching _data function. Slots that change the default locale set it back to Russian right after
 * opening, so later checks and later slots see the same locale that initTestCase set.
 */
#include "support/ScriptedDialogs.h"
#include "app/WindowTexts.h"

#include "common/ValueMessages.h"
#include "app/PriceEdit.h"
#include "settings/IniFile.h"
#include "support/TestSupport.h"
#include "support/WindowHelpers.h"
#include "viewer/PageFrame.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

using namespace zarvum;
using namespace zarvum::test;

namespace {

// Picks the caption by widget kind. QAbstractButton is tried first, so push buttons, radio buttons
// and check boxes give their text, group boxes give their title and labels give their text. Any
// other kind gives a marker string that no expected caption equals, so a control of the wrong kind
// fails the comparison instead of passing unnoticed.
QString captionOf(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    return QStringLiteral("<no caption>");
}

using namespace zarvum::texts;

} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every other slot; the expected dates and the locale-dependent texts below
    // assume this Russian default.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Each row pairs an object name with the caption the user should read; the names are ASCII,
    // the captions are Cyrillic UTF-8.
    void controlsCarryTheirNamesAndCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const QList<std::pair<const char*, const char*>> rows = {
            {"GroupBox4", "Период отчета:"},
            {"SelectMount", "Выбрать"},
            {"RadioGroup1", "Тип отчета:"},
            {"RadioHttp", "Winroute"},
            {"RadioMail", "Mail server"},
            {"Label3", "Пользователи :"},
            {"Label2", "Детализация :"},
            {"CreateResult", "Сформировать"},
            {"BitAbout", "Главная"},
            {"BackHist", "назад"},
            {"GoHist", "вперед"},
            {"ButtonPrint", "Печать"},
            {"GroupBox2", "Zedezi Winroute Firewall 6.X"},
            {"GroupBox1", "Zedezi Mail Server 6.X"},
            {"SelPatchHttp", "..."},
            {"SelPatchMail", "..."},
            {"LoadHttp", "Загрузить"},
            {"LoadMail", "Загрузить"},
            {"ClearWinroute", "Очистить"},
            {"ClearMail", "Очистить"},
            {"GroupBox5", "Стоимость 1мб. в рублях"},
            {"CheckWereNo", "Активен список нетарифицируемых сайтов (через ;)"},
            {"GroupBox3", "Способ определения докачки:"},
            {"RadioCheckNumber", "Запоминать номер строки"},
            {"RadioCheckTime", "Найти строку по дате и времени"},
        };
        // The object name doubles as the row tag, so a failing row is reported by the control it
        // concerns.
        for (const auto& [name, caption] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption);
    }
    void controlsCarryTheirNamesAndCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        WindowFixture f;
        auto window = f.open();
        // findChild searches the whole widget tree. QVERIFY2 stops the row with the name printed
        // before captionOf could be handed a null pointer.
        QWidget* w = window->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(captionOf(w), caption);
    }

    void windowFrame()
    {
        WindowFixture f;
        auto window = f.open();
        QCOMPARE(window->windowTitle(), QStringLiteral("Программа загрузки и анализа лог файлов Zedezi.  v 1.6."));
        // Opens at its smallest size; it may grow (see tst_WindowShell).
        QCOMPARE(window->size(), QSize(782, 553));
        // The minimum equals the opening size, so the window can never be made smaller than the
        // layout checked in captionsFitAndControlsDoNotOverlap.
        QCOMPARE(window->minimumSize(), QSize(782, 553));
        // Both maximum dimensions must exceed the minimum, otherwise the window would be fixed in
        // size.
        QVERIFY(window->maximumWidth() > 782 && window->maximumHeight() > 553);
        auto* pages = control<QTabWidget>(window.get(), "PageControl1");
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->widget(0)->objectName(), QStringLiteral("TabSheet1"));
        QCOMPARE(pages->tabText(0), QStringLiteral("Результаты анализа"));
        QCOMPARE(pages->widget(1)->objectName(), QStringLiteral("TabSheet2"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Настройки"));
        // Only presence is checked here, not type or caption; findChild<QObject*> lets any object
        // with the name satisfy it.
        for (const char* name : {"WebBrowser",  "Label1",       "StartDate",      "EndDate",       "CheckUsers",
                                 "CheckDetal",  "CheckAllUser", "UnCheckAllUser", "CheckAllDetal", "UnCheckAllDetal",
                                 "PatchHttp",   "PatchMail",    "ProgressBar1",   "ProgressBar2",  "EndTextHttp",
                                 "EndTextMail", "CenaInMb",     "CenaOutMb",      "BlockSyte",     "PopupMounth"})
            QVERIFY2(window->findChild<QObject*>(name), name);
    }

    // What the user reads must be readable and whole at the window's fixed
    // size: switched-off captions (during an import) stand out from the
    // silver, no caption is cut off, and no two controls overlap.
    void switchedOffCaptionsStayReadable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("radio button") << "RadioHttp";
        QTest::newRow("check box") << "CheckWereNo";
        QTest::newRow("button") << "LoadHttp";
        QTest::newRow("history button") << "BackHist";
        QTest::newRow("last record label") << "EndTextHttp";
    }
    // Switches the control off and compares the lightness of its disabled text colour with its
    // disabled background colour.
    void switchedOffCaptionsStayReadable()
    {
        QFETCH(QString, name);
        WindowFixture f;
        auto window = f.open();
        auto* w = window->findChild<QWidget*>(name);
        QVERIFY(w);
        w->setEnabled(false);
        // Push buttons paint on the Button role, while the other controls listed paint on Window,
        // so the pair of roles compared depends on the kind.
        const bool button = qobject_cast<QPushButton*>(w) != nullptr;
        const QColor text = w->palette().color(QPalette::Disabled,
                                               button ? QPalette::ButtonText : QPalette::WindowText);
        const QColor ground = w->palette().color(QPalette::Disabled, button ? QPalette::Button : QPalette::Window);
        // Lightness runs from 0 to 255. Text at 160 on a ground at 192 differs by 32 and fails;
        // 100 on 192 differs by 92 and passes. The failure message names both colours.
        QVERIFY2(std::abs(text.lightness() - ground.lightness()) >= 60,
                 qPrintable(text.name() + " on " + ground.name()));
    }

    void captionsFitAndControlsDoNotOverlap_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("results page") << 0;
        QTest::newRow("settings page") << 1;
    }
    // Shows the chosen tab and waits for the window to be exposed, so geometry has been laid out
    // before layoutFaults inspects it.
    void captionsFitAndControlsDoNotOverlap()
    {
        QFETCH(int, page);
        WindowFixture f;
        auto window = f.open();
        control<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(page);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Comparing with an empty list prints every reported fault on failure, not just a false.
        QCOMPARE(layoutFaults(window.get()), QStringList());
    }

    // No ini file is written, so every value shown is a start-up default.
    void firstStartWithoutSettingsFile()
    {
        WindowFixture f;
        auto window = f.open();
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(control<QDateEdit>(window.get(), "StartDate")->date(), QDate(2003, 1, 1));
        QCOMPARE(control<QDateEdit>(window.get(), "EndDate")->date(), QDate::currentDate());
        QVERIFY(control<QRadioButton>(window.get(), "RadioCheckTime")->isChecked());
        QVERIFY(!control<QRadioButton>(window.get(), "RadioCheckNumber")->isChecked());
        QVERIFY(control<QRadioButton>(window.get(), "RadioHttp")->isChecked());
        QVERIFY(!control<QCheckBox>(window.get(), "CheckWereNo")->isChecked());
        // "  ,  " is the price field's empty mask: blanks for the two rouble digits and the two
        // decimal places around the comma.
        QCOMPARE(control<PriceEdit>(window.get(), "CenaInMb")->priceText(), QStringLiteral("  ,  "));
        QCOMPARE(control<PriceEdit>(window.get(), "CenaOutMb")->priceText(), QStringLiteral("  ,  "));
        QCOMPARE(control<QLineEdit>(window.get(), "PatchHttp")->text(), QString());
        QCOMPARE(control<QLineEdit>(window.get(), "PatchMail")->text(), QString());
        QCOMPARE(control<QPlainTextEdit>(window.get(), "BlockSyte")->toPlainText(), QString());
        QCOMPARE(control<QLabel>(window.get(), "EndTextHttp")->text(), kLastRecord);
        QCOMPARE(control<QLabel>(window.get(), "EndTextMail")->text(), kLastRecord);
        // Checking the resume method at start-up stores it at once.
        QCOMPARE(ReadIniString(f.iniPath, "setup", "CheckTipNumber"), QStringLiteral("0"));
        // The home page is the one page; the results page is shown.
        QCOMPARE(window->history().count(), 1);
        // The history entry and the page shown are both the framed home page body, built with the
        // same helpers the window uses.
        QCOMPARE(window->history().current(), framePage(homePageBody()));
        QCOMPARE(window->currentPage(), framePage(homePageBody()));
        // With a single history entry there is nowhere to go in either direction, so both history
        // buttons stay off.
        QVERIFY(!control<QPushButton>(window.get(), "BackHist")->isEnabled());
        QVERIFY(!control<QPushButton>(window.get(), "GoHist")->isEnabled());
        QCOMPARE(control<QTabWidget>(window.get(), "PageControl1")->currentWidget()->objectName(),
                 QStringLiteral("TabSheet1"));
        // The section list is filled for the web log.
        auto* sections = control<QListWidget>(window.get(), "CheckDetal");
        // Four sections for the web log type, which is the one selected at first start (RadioHttp
        // checked above).
        QCOMPARE(sections->count(), 4);
        QCOMPARE(sections->item(0)->text(), QStringLiteral("User трафик"));
        QCOMPARE(sections->item(3)->text(), kWebSections[3]);
    }

    void startUpReadsTheSettingsFile()
    {
        WindowFixture f;
        // The section is spelled "[Setup]" here and "[setup]" in the other ini texts, and the
        // values are expected to be read either way. The CenaInMb value keeps its leading blank.
        write(f.dir, "kerio.ini",
              "[Setup]\nPatchHttp=/var/log/http.log\nPatchMail=  \nEndTimeHttp=18/Apr/2003:15:07:17 +0200\n"
              "EndTimeMail=12/Mar/2006 10:00:00\nStartDate=15.02.2007\nCheckWereNo=1\nBlockSyte=a.ru;b.ru;\n"
              "CenaInMb= 1,50\nCenaOutMb=12,05\n");
        auto window = f.open();
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(control<QLineEdit>(window.get(), "PatchHttp")->text(), QStringLiteral("/var/log/http.log"));
        // A blank stored path falls back to the registry, which is empty here.
        QCOMPARE(control<QLineEdit>(window.get(), "PatchMail")->text(), QString());
        // The stored time text is appended verbatim to the fixed label prefix.
        QCOMPARE(control<QLabel>(window.get(), "EndTextHttp")->text(), kLastRecord + "18/Apr/2003:15:07:17 +0200");
        QCOMPARE(control<QLabel>(window.get(), "EndTextMail")->text(), kLastRecord + "12/Mar/2006 10:00:00");
        QCOMPARE(control<QDateEdit>(window.get(), "StartDate")->date(), QDate(2007, 2, 15));
        // The end date is not taken from the file; it is always today at start-up.
        QCOMPARE(control<QDateEdit>(window.get(), "EndDate")->date(), QDate::currentDate());
        QVERIFY(control<QCheckBox>(window.get(), "CheckWereNo")->isChecked());
        QCOMPARE(control<QPlainTextEdit>(window.get(), "BlockSyte")->toPlainText(), QStringLiteral("a.ru;b.ru;"));
        QCOMPARE(control<PriceEdit>(window.get(), "CenaInMb")->priceText(), QStringLiteral(" 1,50"));
        QCOMPARE(control<PriceEdit>(window.get(), "CenaOutMb")->priceText(), QStringLiteral("12,05"));
        // The report request carries the prices as the exact field texts, leading blank included,
        // not as numbers.
        const ReportRequest request = window->currentRequest();
        QCOMPARE(request.priceIn, QStringLiteral(" 1,50"));
        QCOMPARE(request.priceOut, QStringLiteral("12,05"));
        QVERIFY(request.siteListActive);
        QCOMPARE(request.siteList, QStringLiteral("a.ru;b.ru;"));
    }

    // Only exactly "1" selects resume by line number. An absent key, "2", or "1" followed by a
    // blank all fall back to matching by time, and start-up then stores "0".
    void resumeMethodAtStartUp_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("byNumber");
        QTest::addColumn<QString>("stored");
        QTest::newRow("absent") << QByteArray() << false << "0";
        QTest::newRow("0") << QByteArray("[setup]\nCheckTipNumber=0\n") << false << "0";
        QTest::newRow("2") << QByteArray("[setup]\nCheckTipNumber=2\n") << false << "0";
        QTest::newRow("1 with a blank") << QByteArray("[setup]\nCheckTipNumber=1 \n") << false << "0";
        QTest::newRow("1") << QByteArray("[setup]\nCheckTipNumber=1\n") << true << "1";
    }
    void resumeMethodAtStartUp()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, byNumber);
        QFETCH(QString, stored);
        WindowFixture f;
        // The "absent" row writes no file at all, which differs from a file that lacks the key.
        if (!ini.isEmpty())
            write(f.dir, "kerio.ini", ini);
        auto window = f.open();
        QCOMPARE(control<QRadioButton>(window.get(), "RadioCheckNumber")->isChecked(), byNumber);
        QCOMPARE(control<QRadioButton>(window.get(), "RadioCheckTime")->isChecked(), !byNumber);
        QCOMPARE(ReadIniString(f.iniPath, "setup", "CheckTipNumber"), stored);
    }

    // Each click writes the setting at once, without closing the window.
    void resumeMethodClickIsStored()
    {
        WindowFixture f;
        auto window = f.open();
        control<QRadioButton>(window.get(), "RadioCheckNumber")->click();
        QCOMPARE(ReadIniString(f.iniPath, "setup", "CheckTipNumber"), QStringLiteral("1"));
        control<QRadioButton>(window.get(), "RadioCheckTime")->click();
        QCOMPARE(ReadIniString(f.iniPath, "setup", "CheckTipNumber"), QStringLiteral("0"));
    }

    // Columns: the locale in force at start-up, the stored text, the date the field should show,
    // and whether a refusal message is expected.
    void storedStartDate_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<bool>("refused");
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("short date") << ru << "15.02.2007" << QDate(2007, 2, 15) << false;
        QTest::newRow("short date elsewhere") << us << "2/15/2007" << QDate(2007, 2, 15) << false;
        // A US locale still accepts the Russian dotted form.
        QTest::newRow("day.month.year elsewhere") << us << "15.02.2007" << QDate(2007, 2, 15) << false;
        // Refused values leave the start-date default of 1 January 2003.
        QTest::newRow("no such day") << ru << "31.02.2007" << QDate(2003, 1, 1) << true;
        QTest::newRow("not a date") << ru << "вчера" << QDate(2003, 1, 1) << true;
    }
    void storedStartDate()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, stored);
        QFETCH(QDate, shown);
        QFETCH(bool, refused);
        // The locale must be set before open so start-up parses under it. It is restored
        // immediately after, so the comparisons below run under Russian.
        QLocale::setDefault(locale);
        WindowFixture f;
        WriteIniString(f.iniPath, "setup", "StartDate", stored);
        // The message names the value, the key and the file.
        const QString error = refused ? notADateText(stored, QStringLiteral("Начало периода"),
                                                     inSettingsFile(f.iniPath, QStringLiteral("StartDate")))
                                      : QString();
        auto window = f.open();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(control<QDateEdit>(window.get(), "StartDate")->date(), shown);
        // Either no message or exactly one.
        QCOMPARE(f.dialogs.errors, error.isEmpty() ? QStringList() : QStringList{error});
        // A bad date does not stop the start-up.
        QCOMPARE(window->history().count(), 1);
        // Start-up continued past the bad date: the section list and the stored resume method are
        // in place as on a normal start.
        QCOMPARE(control<QListWidget>(window.get(), "CheckDetal")->count(), 4);
        QCOMPARE(ReadIniString(f.iniPath, "setup", "CheckTipNumber"), QStringLiteral("0"));
    }

    // The date is stored in the locale's short form: "15.02.2007" for Russian and "2/15/2007" for
    // US English, with a four-digit year.
    void closeAndReopenKeepsWhatIsStoredAtClose_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("storedDate");
        QTest::newRow("russian") << QLocale(QLocale::Russian, QLocale::Russia) << "15.02.2007";
        QTest::newRow("us english, four-digit year") << QLocale(QLocale::English, QLocale::UnitedStates) << "2/15/2007";
    }
    void closeAndReopenKeepsWhatIsStoredAtClose()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, storedDate);
        QLocale::setDefault(locale);
        WindowFixture f;
        {
            auto window = f.open();
            window->show();
            setPeriod(window.get(), QDate(2007, 2, 15), QDate(2007, 3, 31));
            control<PriceEdit>(window.get(), "CenaInMb")->setPriceText(" 1,50");
            control<PriceEdit>(window.get(), "CenaOutMb")->setPriceText("12,05");
            control<QCheckBox>(window.get(), "CheckWereNo")->setChecked(true);
            // Typed but never left: the site list is stored only on leaving.
            control<QPlainTextEdit>(window.get(), "BlockSyte")->setPlainText("a.ru;");
            // close() returns true only if the close was accepted, and the settings checked below
            // are written by it.
            QVERIFY(window->close());
        }
        QCOMPARE(ReadIniString(f.iniPath, "setup", "StartDate"), storedDate);
        // Matching the raw line, with a newline on each side, pins the whole value including its
        // leading blank.
        QVERIFY(test::readFile(f.iniPath).contains("\nCenaInMb= 1,50\n"));
        QCOMPARE(ReadIniString(f.iniPath, "setup", "CenaOutMb"), QStringLiteral("12,05"));
        QCOMPARE(ReadIniString(f.iniPath, "setup", "CheckWereNo"), QStringLiteral("1"));
        QCOMPARE(ReadIniString(f.iniPath, "setup", "BlockSyte"), QString());

        // The US row also proves that a date written in US form reads back under the US locale,
        // which is restored to Russian only after open.
        auto window = f.open();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(control<QDateEdit>(window.get(), "StartDate")->date(), QDate(2007, 2, 15));
        QCOMPARE(control<QDateEdit>(window.get(), "EndDate")->date(), QDate::currentDate());
        QCOMPARE(control<PriceEdit>(window.get(), "CenaInMb")->priceText(), QStringLiteral(" 1,50"));
        QCOMPARE(control<PriceEdit>(window.get(), "CenaOutMb")->priceText(), QStringLiteral("12,05"));
        QVERIFY(control<QCheckBox>(window.get(), "CheckWereNo")->isChecked());
    }

    void untouchedPricesAreStoredAsTheEmptyMask()
    {
        WindowFixture f;
        auto window = f.open();
        QVERIFY(window->close());
        // A price never touched is still written, as the empty mask.
        QVERIFY(test::readFile(f.iniPath).contains("\nCenaInMb=  ,  \n"));
        QVERIFY(test::readFile(f.iniPath).contains("\nCenaOutMb=  ,  \n"));
    }

    void siteListIsStoredWhenTheFocusLeaves()
    {
        WindowFixture f;
        auto window = f.open();
        // The window must be shown and exposed, and the settings tab selected, for setFocus and
        // the key clicks to reach the list.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* list = control<QPlainTextEdit>(window.get(), "BlockSyte");
        control<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(1);
        list->setFocus();
        QTest::keyClicks(list, "mail.ru;");
        // Typing alone writes nothing.
        QCOMPARE(ReadIniString(f.iniPath, "setup", "BlockSyte"), QString());
        control<QLineEdit>(window.get(), "PatchHttp")->setFocus();
        QCOMPARE(ReadIniString(f.iniPath, "setup", "BlockSyte"), QStringLiteral("mail.ru;"));
    }

    // The not-charged list is text of several lines; each line comes back
    // after a restart, and the file still holds the first one where older
    // versions look for it.
    void siteListKeepsEveryLineAcrossARestart()
    {
        WindowFixture f;
        {
            auto window = f.open();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            control<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(1);
            auto* list = control<QPlainTextEdit>(window.get(), "BlockSyte");
            list->setFocus();
            QTest::keyClicks(list, "mail.ru;");
            QTest::keyClick(list, Qt::Key_Return);
            QTest::keyClicks(list, "yandex.ru;");
            QTest::keyClick(list, Qt::Key_Return);
            QTest::keyClicks(list, "intranet;");
            control<QLineEdit>(window.get(), "PatchHttp")->setFocus();
            QVERIFY(window->close());
        }
        // The key holds only the first line, "mail.ru;", yet the reopened window shows all three
        // lines.
        QCOMPARE(ReadIniString(f.iniPath, "setup", "BlockSyte"), QStringLiteral("mail.ru;"));
        auto window = f.open();
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(control<QPlainTextEdit>(window.get(), "BlockSyte")->toPlainText(),
                 QStringLiteral("mail.ru;\nyandex.ru;\nintranet;"));
    }

    // Prices typed into the window: a tidied one is what the settings file
    // keeps; one that cannot be read is refused by a message naming the field
    // and the stored price stays.
    void typedPricesAreTidiedOrRefused()
    {
        WindowFixture f;
        // The outgoing price starts at " 2,00" so a refused entry has a stored price to fall back
        // to.
        write(f.dir, "kerio.ini", "[setup]\nCenaOutMb= 2,00\n");
        {
            auto window = f.open();
            window->show();
            // Keyboard input needs the window to be active, not just exposed.
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            control<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(1);
            auto* in = control<PriceEdit>(window.get(), "CenaInMb");
            auto* out = control<PriceEdit>(window.get(), "CenaOutMb");
            QCOMPARE(out->displayText(), QStringLiteral(" 2,00"));
            in->setFocus();
            in->selectAll();
            QTest::keyClicks(in, "3,5");
            out->setFocus();
            // Leaving the field tidies "3,5" to " 3,5 ": a blank before the single rouble digit
            // and a blank for the unfilled second decimal place.
            QCOMPARE(in->displayText(), QStringLiteral(" 3,5 "));
            out->selectAll();
            QTest::keyClicks(out, "1,");
            // Right skips the first decimal place, so "5" lands in the second, which gives "1_,_5"
            // with a gap after the comma.
            QTest::keyClick(out, Qt::Key_Right);
            QTest::keyClicks(out, "5");
            control<QLineEdit>(window.get(), "PatchHttp")->setFocus();
            // The gapped entry is refused and the field shows the stored " 2,00" again.
            QCOMPARE(out->displayText(), QStringLiteral(" 2,00"));
            // QTRY_COMPARE keeps processing events until the refusal message has arrived.
            QTRY_COMPARE(f.dialogs.errors.size(), 1);
            QVERIFY2(f.dialogs.errors[0].startsWith(
                         QStringLiteral("Цена «1_,_5» в поле «Исходящий трафик» набрана не полностью")),
                     qPrintable(f.dialogs.errors[0]));
            QVERIFY(window->close());
        }
        // The file keeps the tidied incoming price and the unchanged outgoing one.
        QVERIFY(test::readFile(f.iniPath).contains("\nCenaInMb= 3,5 \n"));
        QVERIFY(test::readFile(f.iniPath).contains("\nCenaOutMb= 2,00\n"));
    }

    void refusedSettingsWriteIsShownAndTheWindowStillCloses()
    {
        WindowFixture f;
        // A file where the settings folder should be: no write can succeed.
        write(f.dir, "blocker", "x");
        // The ini path runs through a plain file, so its folder can never be created.
        f.iniPath = f.dir.filePath("blocker/kerio.ini");
        auto window = f.open();
        // Expected text for the failed write, built by the same helper the program uses.
        const QString refused = unwritableSettingsText(f.iniPath);
        // Storing the resume method failed; the start-up went on.
        QCOMPARE(f.dialogs.errors, QStringList{refused});
        QCOMPARE(window->history().count(), 1);
        window->show();
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        // The failed write at close adds a second message wrapping the first, yet the window still
        // closes and hides.
        QCOMPARE(f.dialogs.errors, (QStringList{refused, texts::notStoredAtClose(refused)}));
    }

private:
    // Thin wrapper so slots can write a file into the fixture folder by name.
    static void write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
    {
        test::writeFile(dir, name, bytes);
    }
};

// QTEST_MAIN supplies the application object the widgets need and runs every private slot in
// order. The moc include is needed because Q_OBJECT sits in this .cpp file.
QTEST_MAIN(TstMainWindow)
#include "tst_MainWindow.moc"

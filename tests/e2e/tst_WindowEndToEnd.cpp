/*
 * Drives one MainWindow through private slots that Qt Test runs in declaration order, each
 * building on the state the previous one left: the window, the settings file, the database and the
 * shown history. initTestCase reads the two sample logs to learn their dates and sizes, and
 * derives from them the report period used later. The report, user page and site page captured
 * while following links are kept in members so the history slots can compare each step against
 * them. Dialogs are answered through m_dialogs, and the settings are checked by reading kerio.ini
 * from disk, not through the window.
 */
#include "EndToEnd.h"
#include "support/ScriptedDialogs.h"
#include "app/WindowTexts.h"

#include "app/PriceEdit.h"
#include "common/NameOrder.h"
#include "reports/Reports.h"
#include "settings/IniFile.h"
#include "store/Database.h"
#include "support/TestSupport.h"
#include "common/Html.h"
#include "viewer/PageFrame.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

using namespace zarvum;
using namespace zarvum::test;

namespace {

using namespace zarvum::texts;

// Runs sql and collects the column aliased "v" from every row, so each query passed here must name
// its result column v. Sorting makes comparisons independent of row order; a count query gives a
// one-item list such as {"0"}, and no rows give an empty list.
QStringList column(Database& db, const QString& sql)
{
    QStringList values;
    RowSet rows = db.select(sql);
    while (rows.next())
        values << rows.text(QStringLiteral("v"));
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

// One newcomer's first session with the real window: no settings file and no
// database yet, the sample logs chosen through the file buttons and imported,
// the web report and its links, the history buttons, the mail report and a
// month of it, printing, and what the settings file keeps at the end. The
// steps run in order on one window.
class TstWindowEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Handed to every window as its dialogs: slots preset answers and fileToChoose, then read back
    // the errors, questions, infos and fileDialogs it recorded.
    ScriptedDialogs m_dialogs;
    // Made in startsWithoutSettingsOrDatabase and replaced at the end of
    // keepsTheSettingsAfterClose; every slot after the first needs it set.
    std::unique_ptr<MainWindow> m_window;
    QString m_iniPath;
    QString m_httpLog;
    QString m_mailLog;
    // First and last dates, last stamp and byte size of each sample, as logSpan reports them; the
    // import and settings checks compare against these.
    LogSpan m_httpSpan;
    LogSpan m_mailSpan;
    QDate m_start;
    QDate m_end;
    // Pages captured while following links, compared later with the history entries.
    QString m_report;
    QString m_userPage;
    QString m_sitePage;

    template <class T>
    T* find(const char* name)
    {
        // Looks a child up by object name; T must match the control's real type.
        return control<T>(m_window.get(), name);
    }
    QTextBrowser* view() { return find<QTextBrowser>("WebBrowser"); }
    // Reads the file on each call, so it shows what the window has written, not what it holds in
    // memory.
    QString ini(const QString& section, const QString& key) const { return ReadIniString(m_iniPath, section, key); }
    // The pattern is fixed, so a date comes out as, say, 05.03.2004 and matches the window's
    // report headings.
    QString date(QDate d) const { return QLocale().toString(d, QStringLiteral("dd.MM.yyyy")); }

    void checkHistory(int position, int count, bool back, bool forward)
    {
        // Positions count from 1: page(1) is the oldest entry.
        QCOMPARE(m_window->history().position(), position);
        QCOMPARE(m_window->history().count(), count);
        QCOMPARE(find<QPushButton>("BackHist")->isEnabled(), back);
        QCOMPARE(find<QPushButton>("GoHist")->isEnabled(), forward);
        // The shown page must be the history's current entry, and the report tab must be in front
        // after every navigation.
        QCOMPARE(m_window->currentPage(), m_window->history().current());
        QCOMPARE(find<QTabWidget>("PageControl1")->currentWidget(), find<QWidget>("TabSheet1"));
    }

    // Keeps a picture of the window beside the test, for a look at what the
    // user saw.
    void keepScreenshot(const QString& name)
    {
        // Falls back to the current directory when ZARVUM_BINARY_DIR is not set.
        const QDir dir(qEnvironmentVariable("ZARVUM_BINARY_DIR", QDir::currentPath()));
        // The file is tst_WindowEndToEnd-<name>.png; a failed save fails the slot.
        QVERIFY(m_window->grab().save(dir.filePath(QStringLiteral("tst_WindowEndToEnd-%1.png").arg(name))));
    }

    // Follows a link of the shown page with the mouse; the status line names
    // it while the pointer is on it, and is empty on the page it opens.
    void follow(const Link& link)
    {
        // Looks for the anchor whose href makeHref builds from the link's code and value; an empty
        // result means it was not found.
        const std::optional<QPoint> at = anchorPosition(view(), makeHref(link.code, link.value));
        QVERIFY2(at, qPrintable(link.code + link.value));
        QTest::mouseMove(view()->viewport(), *at);
        // The hover text is a fixed caption, two spaces, then the link's value.
        QCOMPARE(find<QLabel>("Label1")->text(), QStringLiteral("Показать подробные сведения:  ") + link.value);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, *at);
        QCOMPARE(find<QLabel>("Label1")->text(), QString());
        // Following a link must raise no error dialog.
        QCOMPARE(m_dialogs.errors, QStringList());
    }

private slots:
    void initTestCase()
    {
        // Set before any window exists so the window formats dates and numbers the Russian way,
        // including the no-break space grouping the import message is matched with.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_dir.isValid());
        m_iniPath = m_dir.filePath(QStringLiteral("kerio.ini"));
        m_httpLog = samplePath(QStringLiteral("http.log"));
        m_mailLog = samplePath(QStringLiteral("mail.log"));
        m_httpSpan = logSpan(m_httpLog);
        m_mailSpan = logSpan(m_mailLog);
        // A sample with no datable line would leave the period undefined, so the slot stops here.
        QVERIFY2(m_httpSpan.first.isValid(), qPrintable(m_httpLog));
        QVERIFY2(m_mailSpan.first.isValid(), qPrintable(m_mailLog));
        // A period starts after its first day: the day before the first line
        // covers the whole samples.
        m_start = std::min(m_httpSpan.first, m_mailSpan.first).addDays(-1);
        // The period ends on the later of the two samples' last days.
        m_end = std::max(m_httpSpan.last, m_mailSpan.last);
    }

    void startsWithoutSettingsOrDatabase()
    {
        const QString databasePath = m_dir.filePath(QStringLiteral("zedezi.mdb"));
        QVERIFY(!QFileInfo::exists(m_iniPath));
        QVERIFY(!QFileInfo::exists(databasePath));
        // Both paths point into the empty temporary directory, so the window starts with no
        // settings and no database.
        m_window = std::make_unique<MainWindow>(m_iniPath, databasePath, &m_dialogs);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Keyboard focus moves between the window's fields only while it is
        // the active window.
        m_window->activateWindow();
        // Without this the focus moves in keepsTheSettingsAfterClose would not reach the fields.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QCOMPARE(m_dialogs.errors, QStringList());

        // A fresh window holds one history entry, the home page, with both history buttons
        // disabled.
        checkHistory(1, 1, false, false);
        QCOMPARE(m_window->currentPage(), framePage(homePageBody()));
        QVERIFY(view()->toPlainText().contains(QStringLiteral("анализ лог файлов")));
        QCOMPARE(find<QDateEdit>("StartDate")->date(), QDate(2003, 1, 1));
        QCOMPARE(find<QDateEdit>("EndDate")->date(), QDate::currentDate());
        QVERIFY(find<QRadioButton>("RadioCheckTime")->isChecked());
        QCOMPARE(find<QLabel>("EndTextHttp")->text(), kLastRecord);
        QCOMPARE(find<QLabel>("EndTextMail")->text(), kLastRecord);
        QCOMPARE(find<QListWidget>("CheckUsers")->count(), 0);
        // Nothing chosen yet: every section of the report is ticked.
        QCOMPARE(itemsOf(find<QListWidget>("CheckDetal"), true), kWebSections);
        // No link under the pointer yet: the status line is empty.
        QCOMPARE(find<QLabel>("Label1")->text(), QString());
        // The mask's empty text: spaces where digits go around the comma.
        QCOMPARE(find<PriceEdit>("CenaInMb")->priceText(), QStringLiteral("  ,  "));
        // The database is made on first use, with both tables.
        QVERIFY(QFileInfo::exists(databasePath));
        // The http table exists and is empty.
        QCOMPARE(column(m_window->database(), QStringLiteral("SELECT count(*) AS v FROM http")), QStringList{"0"});
    }

    void choosesTheSampleLogsWithTheFileButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("log");
        QTest::newRow("http log") << "SelPatchHttp"
                                  << "PatchHttp" << m_httpLog;
        QTest::newRow("mail log") << "SelPatchMail"
                                  << "PatchMail" << m_mailLog;
    }
    // The file buttons are on the second tab, so it is brought forward first.
    void choosesTheSampleLogsWithTheFileButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, log);
        find<QTabWidget>("PageControl1")->setCurrentWidget(find<QWidget>("TabSheet2"));
        // The path the file dialog returns when the button opens it.
        m_dialogs.fileToChoose = log;
        m_dialogs.fileDialogs.clear();
        QTest::mouseClick(find<QPushButton>(qPrintable(button)), Qt::LeftButton);
        // One click of a file button must open exactly two file dialogs.
        QCOMPARE(m_dialogs.fileDialogs.size(), 2);
        QCOMPARE(find<QLineEdit>(qPrintable(field))->text(), log);
        // The chosen path is written to the setup section at once, under the field's own name.
        QCOMPARE(ini(QStringLiteral("setup"), field), log);
    }

    void importsBothLogsAnsweringTheResumeQuestion_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("bar");
        QTest::newRow("http log") << "LoadHttp"
                                  << "http"
                                  << "EndTextHttp"
                                  << "Http"
                                  << "ProgressBar1";
        QTest::newRow("mail log") << "LoadMail"
                                  << "mail"
                                  << "EndTextMail"
                                  << "Mail"
                                  << "ProgressBar2";
    }
    void importsBothLogsAnsweringTheResumeQuestion()
    {
        QFETCH(QString, button);
        QFETCH(QString, table);
        QFETCH(QString, label);
        QFETCH(QString, suffix);
        QFETCH(QString, bar);
        // The span of the sample this row imports, found by its table name.
        const LogSpan& span = table == "http" ? m_httpSpan : m_mailSpan;
        auto* load = find<QPushButton>(qPrintable(button));
        const QString count = QStringLiteral("SELECT count(*) AS v FROM ") + table;

        // The first import: nothing to resume from, so "Yes" reads it all.
        m_dialogs.questions.clear();
        m_dialogs.infos.clear();
        // One "Yes" for the one question the import asks.
        m_dialogs.answers = {true};
        QTest::mouseClick(load, Qt::LeftButton);
        QCOMPARE(m_dialogs.errors, QStringList());
        QCOMPARE(m_dialogs.questions, QStringList{kResumeQuestion});
        QCOMPARE(m_dialogs.infos.size(), 1);
        // Captures the stored line count, whose digits may be grouped by no-break spaces.
        const QRegularExpressionMatch stored =
            QRegularExpression(QStringLiteral("^Загружено строк: ([\\d\\x{00A0}]+), пропущено: [\\d\\x{00A0}]+"))
                .match(m_dialogs.infos.first());
        QVERIFY2(stored.hasMatch(), qPrintable(m_dialogs.infos.first()));
        // The count is grouped by no-break spaces.
        const QString storedCount = stored.captured(1).remove(QChar(0x00A0));
        QVERIFY(storedCount.toLongLong() > 0);
        // The message's count must equal the rows actually in the table.
        QCOMPARE(column(m_window->database(), count), QStringList{storedCount});
        // The user list of the chosen type («Winroute») holds the users of
        // the period at once.
        const QStringList webUsers = selectionUsers(m_window->database(), LogKind::Web,
                                                    find<QDateEdit>("StartDate")->date(), QDate::currentDate());
        QVERIFY(!webUsers.isEmpty());
        // Both rows compare the web users, so after the mail import the list still shows the web
        // log's users.
        QCOMPARE(itemsOf(find<QListWidget>("CheckUsers")), webUsers);

        QCOMPARE(find<QLabel>(qPrintable(label))->text(), kLastRecord + span.lastStamp);
        // The resume point is kept three ways: the last stamp, the byte offset, and the offset
        // divided by 128, so 25600 bytes is stored as 200.
        QCOMPARE(ini(QStringLiteral("setup"), "EndTime" + suffix), span.lastStamp);
        QCOMPARE(ini(QStringLiteral("setup"), "End" + suffix + "Offset"), QString::number(span.bytes));
        QCOMPARE(ini(QStringLiteral("setup"), "End" + suffix), QString::number(span.bytes / 128));
        // The window is the user's again.
        QVERIFY(!m_window->isImporting());
        QVERIFY(load->isEnabled());
        QVERIFY(find<QPushButton>("CreateResult")->isEnabled());
        // The progress bar is reset once the import ends.
        QCOMPARE(find<QProgressBar>(qPrintable(bar))->value(), 0);

        // Resuming the same log finds nothing new and stores nothing twice.
        m_dialogs.infos.clear();
        m_dialogs.answers = {true};
        QTest::mouseClick(load, Qt::LeftButton);
        QCOMPARE(m_dialogs.errors, QStringList());
        QCOMPARE(m_dialogs.infos.size(), 1);
        // Nothing new past the stored offset, so the count starts at 0.
        QVERIFY2(m_dialogs.infos.first().startsWith(QStringLiteral("Загружено строк: 0,")),
                 qPrintable(m_dialogs.infos.first()));
        QCOMPARE(column(m_window->database(), count), QStringList{storedCount});
        QCOMPARE(find<QLabel>(qPrintable(label))->text(), kLastRecord + span.lastStamp);
    }

    void buildsTheWebReport()
    {
        // The period derived in initTestCase, so every sample line falls inside it.
        find<QDateEdit>("StartDate")->setDate(m_start);
        find<QDateEdit>("EndDate")->setDate(m_end);
        auto* users = find<QListWidget>("CheckUsers");
        const QStringList everyone = column(m_window->database(),
                                            QStringLiteral("SELECT DISTINCT Users AS v FROM http"));
        QVERIFY(!everyone.isEmpty());
        // The list is in the order people sort names.
        QStringList listed = everyone;
        // The window lists users in name order, not in the database's plain sort.
        sortNames(listed);
        QCOMPARE(itemsOf(users), listed);
        QCOMPARE(itemsOf(users, true), listed);

        // Ticking "all" writes the four section keys, unlike the default ticks on a first start.
        QTest::mouseClick(find<QCheckBox>("CheckAllDetal"), Qt::LeftButton);
        for (const char* key : {"0", "1", "2", "3"})
            QCOMPARE(ini(QStringLiteral("CheckDetalHTTP"), key), QStringLiteral("1"));

        // Prices typed into the masked fields, as a user does.
        find<QTabWidget>("PageControl1")->setCurrentWidget(find<QWidget>("TabSheet2"));
        // Each price is typed from the start of the mask; editingFinished is emitted by hand
        // because typed keys alone do not end the edit that stores the value.
        for (auto [name, keys] : {std::pair{"CenaInMb", "1,50"}, std::pair{"CenaOutMb", "0,75"}}) {
            auto* price = find<PriceEdit>(name);
            QTest::mouseClick(price, Qt::LeftButton);
            price->setCursorPosition(0);
            QTest::keyClicks(price, keys);
            emit price->editingFinished();
        }
        // The stored text keeps the mask's width, with a leading space before a one-digit whole
        // part.
        QCOMPARE(find<PriceEdit>("CenaInMb")->priceText(), QStringLiteral(" 1,50"));
        QCOMPARE(find<PriceEdit>("CenaOutMb")->priceText(), QStringLiteral(" 0,75"));

        QTest::mouseClick(find<QPushButton>("CreateResult"), Qt::LeftButton);
        QCOMPARE(m_dialogs.errors, QStringList());
        // Building a report replaces the history with one entry.
        checkHistory(1, 1, false, false);
        m_report = m_window->currentPage();
        QVERIFY(m_report.contains(QStringLiteral("Отчеты за период с: ") + date(m_start) + QStringLiteral(" по: ") +
                                  date(m_end)));
        for (const QString& section :
             {QStringLiteral(" Входящий web трафик по пользователям:"),
              QStringLiteral(" Входящий web трафик по IP адресам:"), QStringLiteral(" Анализ по месяцам за период:"),
              QStringLiteral(" Лидеры посещаемости:")})
            QVERIFY2(m_report.contains(section), qPrintable(section));
        // Every user of the period has a link to the sites they visited, in
        // the view as well as in the page text.
        QStringList linked;
        // Links with code 5 are the users' site lists.
        for (const Link& link : linksWithCode(view(), QStringLiteral("5")))
            linked << link.value;
        std::sort(linked.begin(), linked.end());
        QCOMPARE(linked, everyone);
        QVERIFY(view()->toPlainText().contains(QStringLiteral("Итого:")));
        keepScreenshot(QStringLiteral("web-report"));
    }

    void followsAUserLinkThenASiteLink()
    {
        // A Cyrillic user, when the samples have one: the name must survive
        // the trip through the link.
        const QList<Link> userLinks = linksWithCode(view(), QStringLiteral("5"));
        QVERIFY(!userLinks.isEmpty());
        Link user = userLinks.first();
        for (const Link& link : userLinks) {
            // A value whose Latin-1 and UTF-8 bytes differ holds a non-ASCII letter; without one
            // the first user is kept.
            if (link.value.toLatin1() != link.value.toUtf8()) {
                user = link;
                break;
            }
        }
        follow(user);
        checkHistory(2, 2, true, false);
        m_userPage = m_window->currentPage();
        // The heading carries the user's name HTML-escaped, then the period.
        QVERIFY(m_userPage.contains(QStringLiteral("<B> Посещаемые сайты ") + htmlEscape(user.value) +
                                    QStringLiteral(" за период: ") + date(m_start) + "-" + date(m_end)));
        // The page must be exactly the framed detail body built from the database for the current
        // request, with nothing else added.
        QCOMPARE(m_userPage, framePage(buildDetailBody(m_window->database(), m_window->currentRequest(), user)));
        // Following a link leaves the report entry unchanged.
        QCOMPARE(m_window->history().page(1), m_report);

        // Links with code 6 are the sites on the user's page.
        const QList<Link> siteLinks = linksWithCode(view(), QStringLiteral("6"));
        QVERIFY(!siteLinks.isEmpty());
        const Link site = siteLinks.first();
        QVERIFY2(site.value.startsWith(QStringLiteral("http://")), qPrintable(site.value));
        follow(site);
        checkHistory(3, 3, true, false);
        m_sitePage = m_window->currentPage();
        QVERIFY(m_sitePage.contains(QStringLiteral("<B>Анализ сайта ") + htmlEscape(site.value) +
                                    QStringLiteral(" за период: ")));
        QVERIFY(view()->toPlainText().contains(QStringLiteral("скачанные ссылки")));
        QCOMPARE(m_sitePage, framePage(buildDetailBody(m_window->database(), m_window->currentRequest(), site)));
        QCOMPARE(m_window->history().page(2), m_userPage);
        keepScreenshot(QStringLiteral("site-analysis"));
    }

    // The three rows run in order on the three-page history left by the previous slot.
    void goesBackTwiceAndForwardOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("shows");
        QTest::newRow("back to the user's sites") << "BackHist" << 2 << true << true << "Посещаемые сайты";
        QTest::newRow("back to the report") << "BackHist" << 1 << false << true << "Отчеты за период с:";
        QTest::newRow("forward to the user's sites") << "GoHist" << 2 << true << true << "Посещаемые сайты";
    }
    void goesBackTwiceAndForwardOnce()
    {
        QFETCH(QString, button);
        QFETCH(int, position);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        QFETCH(QString, shows);
        QTest::mouseClick(find<QPushButton>(qPrintable(button)), Qt::LeftButton);
        checkHistory(position, 3, back, forward);
        // position counts from 1, so it picks the page one place earlier in the list.
        QCOMPARE(m_window->currentPage(), (QStringList{m_report, m_userPage, m_sitePage}[position - 1]));
        QVERIFY2(view()->toPlainText().contains(shows), qPrintable(view()->toPlainText().left(200)));
        // Moving through the history keeps every entry as it was.
        QCOMPARE(m_window->history().page(1), m_report);
        QCOMPARE(m_window->history().page(3), m_sitePage);
    }

    void buildsTheMailReportAndFollowsAMonth()
    {
        // Switching to the mail report changes both lists below.
        QTest::mouseClick(find<QRadioButton>("RadioMail"), Qt::LeftButton);
        QVERIFY(find<QRadioButton>("RadioMail")->isChecked());
        auto* users = find<QListWidget>("CheckUsers");
        // Mailboxes are recipients of tip 1 rows and senders of tip 2 rows; UNION drops one that
        // appears in both.
        QStringList mailboxes = column(m_window->database(),
                                       QStringLiteral("SELECT DISTINCT ToMail AS v FROM mail WHERE tip=1 UNION SELECT "
                                                      "DISTINCT FromMail AS v FROM mail WHERE tip=2"));
        QVERIFY(!mailboxes.isEmpty());
        sortNames(mailboxes);
        QCOMPARE(itemsOf(users), mailboxes);
        // A mailbox wider than the list is read whole from its tip.
        for (int i = 0; i < users->count(); ++i)
            QCOMPARE(users->item(i)->toolTip(), users->item(i)->text());
        // The section list now holds the mail sections.
        QCOMPARE(itemsOf(find<QListWidget>("CheckDetal")), kMailSections);
        QTest::mouseClick(find<QCheckBox>("CheckAllDetal"), Qt::LeftButton);
        for (const char* key : {"0", "1", "2", "3"}) {
            QCOMPARE(ini(QStringLiteral("CheckDetalMail"), key), QStringLiteral("1"));
            // The web sections ticked earlier stay stored beside the mail ones.
            QCOMPARE(ini(QStringLiteral("CheckDetalHTTP"), key), QStringLiteral("1"));
        }

        QTest::mouseClick(find<QPushButton>("CreateResult"), Qt::LeftButton);
        QCOMPARE(m_dialogs.errors, QStringList());
        // A new report starts a new history.
        checkHistory(1, 1, false, false);
        const QString report = m_window->currentPage();
        QVERIFY(report.contains(QStringLiteral("Отчеты за период с: ") + date(m_start)));
        QVERIFY(!linksWithCode(view(), QStringLiteral("1")).isEmpty());
        QVERIFY(!linksWithCode(view(), QStringLiteral("2")).isEmpty());

        // Links with code 41 are months of the mail report.
        const QList<Link> months = linksWithCode(view(), QStringLiteral("41"));
        QVERIFY(!months.isEmpty());
        const Link month = months.first();
        // A month value is a capitalised three-letter month, a slash and a four-digit year, such
        // as Mar/2004.
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2}/\\d{4}$")).match(month.value).hasMatch(),
                 qPrintable(month.value));
        follow(month);
        checkHistory(2, 2, true, false);
        QVERIFY(m_window->currentPage().contains(QStringLiteral("Входящий почтовый трафик по дням:")));
        QCOMPARE(m_window->currentPage(),
                 framePage(buildDetailBody(m_window->database(), m_window->currentRequest(), month)));
        QCOMPARE(m_window->history().page(1), report);
    }

    void printsThePageToPdf()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("page.pdf"));
        // Makes the print button write this PDF file instead of going to a printer.
        m_window->setPrintToPdf(pdf);
        m_dialogs.questions.clear();
        // Answers the print question with "Yes".
        m_dialogs.answers = {true};
        QTest::mouseClick(find<QPushButton>("ButtonPrint"), Qt::LeftButton);
        QCOMPARE(m_dialogs.questions, QStringList{kPrintQuestion});
        QCOMPARE(m_dialogs.errors, QStringList());
        const QByteArray bytes = readFile(pdf);
        // A complete PDF starts with its header and ends with its end-of-file marker.
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        // Printing neither moves nor changes the history.
        checkHistory(2, 2, true, false);
    }

    void keepsTheSettingsAfterClose()
    {
        find<QTabWidget>("PageControl1")->setCurrentWidget(find<QWidget>("TabSheet2"));
        // Toggles the option on; the saved settings below expect 1.
        QTest::mouseClick(find<QCheckBox>("CheckWereNo"), Qt::LeftButton);
        auto* sites = find<QPlainTextEdit>("BlockSyte");
        sites->setFocus();
        QTest::keyClicks(sites, QStringLiteral("intranet;"));
        // The site list is stored only once focus leaves it.
        find<QLineEdit>("PatchHttp")->setFocus(); // the site list is stored when it is left
        QCOMPARE(ini(QStringLiteral("setup"), QStringLiteral("BlockSyte")), QStringLiteral("intranet;"));

        // The window as the user leaves it.
        find<QTabWidget>("PageControl1")->setCurrentWidget(find<QWidget>("TabSheet1"));
        keepScreenshot(QStringLiteral("end"));

        // close must succeed and raise no error.
        QVERIFY(m_window->close());
        QCOMPARE(m_dialogs.errors, QStringList());
        const QList<std::pair<QString, QString>> expected = {
            {"PatchHttp", m_httpLog},
            {"PatchMail", m_mailLog},
            {"EndHttp", QString::number(m_httpSpan.bytes / 128)},
            {"EndTimeHttp", m_httpSpan.lastStamp},
            {"EndMail", QString::number(m_mailSpan.bytes / 128)},
            {"EndTimeMail", m_mailSpan.lastStamp},
            {"CheckTipNumber", "0"},
            {"StartDate", date(m_start)},
            {"CenaInMb", " 1,50"},
            {"CenaOutMb", " 0,75"},
            {"CheckWereNo", "1"},
            {"BlockSyte", "intranet;"},
        };
        // Each line pairs a key with its value, so a mismatch in the single comparison below names
        // the key.
        QStringList want, have;
        for (const auto& [key, value] : expected) {
            want << key + "=" + value;
            have << key + "=" + ini(QStringLiteral("Setup"), key);
        }
        for (const QString& section : {QStringLiteral("CheckDetalHTTP"), QStringLiteral("CheckDetalMail")}) {
            for (const char* key : {"0", "1", "2", "3"}) {
                want << section + "/" + key + "=1";
                have << section + "/" + key + "=" + ini(section, key);
            }
        }
        QCOMPARE(have, want);

        // The next start shows what was kept; the end of the period is today
        // again.
        m_window = std::make_unique<MainWindow>(m_iniPath, m_dir.filePath(QStringLiteral("zedezi.mdb")), &m_dialogs);
        QCOMPARE(find<QDateEdit>("StartDate")->date(), m_start);
        // The end date is not kept: a new window shows today.
        QCOMPARE(find<QDateEdit>("EndDate")->date(), QDate::currentDate());
        QCOMPARE(find<PriceEdit>("CenaInMb")->priceText(), QStringLiteral(" 1,50"));
        QVERIFY(find<QCheckBox>("CheckWereNo")->isChecked());
        QCOMPARE(find<QLabel>("EndTextMail")->text(), kLastRecord + m_mailSpan.lastStamp);
        QCOMPARE(m_dialogs.errors, QStringList());
    }
};

// Needs a full widget application, since the tests show real windows.
QTEST_MAIN(TstWindowEndToEnd)
#include "tst_WindowEndToEnd.moc"

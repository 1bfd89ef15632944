/*
 * Tests the buttons of the web and mail log groups on the settings page: choosing a log file,
 * loading it into the database, the resume and second-copy questions, and clearing a table.
 * LogControls names a group's widgets, its ini keys under setup and the table it fills, so each
 * test runs for either log through controlsOf. WindowFixture supplies the temporary folder, the
 * ini and database paths, and ScriptedDialogs. The window's questions consume the dialogs' preset
 * answers and choices, and the tests compare what the dialogs recorded: errors, infos, questions,
 * file dialogs and start paths. webLog and mailLog build logs of identical lines in each format.
 */
#include "support/ScriptedDialogs.h"
#include "app/WindowTexts.h"

#include "settings/IniFile.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace zarvum;
using namespace zarvum::test;

// Lets UserDialogs::Answer live in a QVariant, which the QList<Answer> data column of
// resumeQuestionCanBeCancelled needs.
Q_DECLARE_METATYPE(zarvum::UserDialogs::Answer)

namespace {

using namespace zarvum::texts;

// The controls of one log's group on the settings page.
struct LogControls {
    // The first six are object names of the group's line edit, choose button, load button,
    // progress bar, last-record label and clear button.
    const char* path;
    const char* choose;
    const char* load;
    const char* bar;
    const char* label;
    const char* clear;
    // Ini keys under setup: the stored path, the time of the last stored record, and a position
    // that clearing resets to 0. pathKey equals the line edit's name.
    const char* pathKey;
    const char* timeKey;
    const char* positionKey;
    // table is the one this log fills; otherTable must stay untouched when this log is loaded or
    // cleared.
    const char* table;
    const char* otherTable;
};

// Listed in field order; each group's otherTable is the other group's table.
const LogControls kWeb{"PatchHttp", "SelPatchHttp", "LoadHttp", "ProgressBar1", "EndTextHttp", "ClearWinroute",
                       "PatchHttp", "EndTimeHttp",  "EndHttp",  "http",         "mail"};
const LogControls kMail{"PatchMail", "SelPatchMail", "LoadMail", "ProgressBar2", "EndTextMail", "ClearMail",
                        "PatchMail", "EndTimeMail",  "EndMail",  "mail",         "http"};

const LogControls& controlsOf(bool mail)
{
    return mail ? kMail : kWeb;
}

// Every line is the same, so all rows share the time 18/Apr/2006 12:34:56. Lines end in CR LF.
QByteArray webLog(int lines)
{
    QByteArray log;
    for (int i = 0; i < lines; ++i)
        log += "192.168.0.15 - user1 [18/Apr/2006:12:34:56 +0400] \"GET http://intranet/news/today.html HTTP/1.1\" 200 "
               "5120 0\r\n";
    return log;
}

QByteArray mailLog(int lines)
{
    QByteArray log;
    for (int i = 0; i < lines; ++i)
        log += "[18/Apr/2006 12:34:56] SMTP: from: <user1>, to: <user2>, size: 2048, client-host: 192.168.0.20\r\n";
    return log;
}

// "name:1" for every enabled widget, "name:0" for the others, in tree order.
QStringList enabledStates(QWidget* window)
{
    // Type and object name together, so unnamed widgets such as the parts of the date pickers are
    // still told apart. The before/after comparison relies on findChildren listing an unchanged
    // tree in the same order both times.
    QStringList states;
    for (QWidget* w : window->findChildren<QWidget*>())
        states << w->metaObject()->className() + QStringLiteral("/") + w->objectName() + (w->isEnabled() ? ":1" : ":0");
    return states;
}

qint64 rowsIn(Database& db, const QString& table)
{
    // The table name is pasted into the SQL, so it takes only the fixed names from LogControls.
    RowSet rows = db.select("SELECT COUNT(*) AS n FROM " + table);
    rows.next();
    return rows.number("n");
}

} // namespace

class TstLogButtons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void chooseLogFile_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::newRow("web") << false << "/logs/http.log"
                             << "/logs/http.log"
                             << "/logs/http.log";
        // The field keeps the chosen path as it is, blanks included; the ini stores it trimmed.
        QTest::newRow("web, blanks trimmed when stored") << false << "  /logs/my http.log "
                                                         << "  /logs/my http.log "
                                                         << "/logs/my http.log";
        QTest::newRow("mail") << true << "/logs/mail.log"
                              << "/logs/mail.log"
                              << "/logs/mail.log";
        // An empty chosen file is a cancelled dialog: both the hand-typed field and the stored ini
        // value are left as they were.
        QTest::newRow("cancelled") << false << ""
                                   << "typed by hand"
                                   << "stored before";
    }
    void chooseLogFile()
    {
        QFETCH(bool, mail);
        QFETCH(QString, chosen);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        const LogControls& c = controlsOf(mail);
        WindowFixture f;
        // Written before the window opens, so the window starts from it; the cancelled row checks
        // that it survives.
        WriteIniString(f.iniPath, "setup", c.pathKey, "stored before");
        auto window = f.open();
        // Typed after opening, so the field and the ini differ before the click.
        control<QLineEdit>(window.get(), c.path)->setText("typed by hand");
        f.dialogs.fileToChoose = chosen;
        control<QPushButton>(window.get(), c.choose)->click();
        // The recorded file dialog gives its title first and its file filter second.
        QCOMPARE(f.dialogs.fileDialogs.value(0), kChooseLogTitle);
        QVERIFY(f.dialogs.fileDialogs.value(1).contains("*.log"));
        QCOMPARE(control<QLineEdit>(window.get(), c.path)->text(), field);
        QCOMPARE(ReadIniString(f.iniPath, "setup", c.pathKey), stored);
    }

    // «...» of a log not chosen yet opens in the folder of the other log:
    // both logs mostly lie in one folder of the server.
    void chooseStartsBesideTheOtherLog_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("start");
        // An empty own path makes the dialog start in the folder of the other log's path.
        QTest::newRow("mail beside the http log") << true << ""
                                                  << "/srv/logs/http.log"
                                                  << "/srv/logs";
        // A blanks-only own path counts as not chosen, and the other path's leading blank is
        // trimmed before its folder is taken.
        QTest::newRow("http beside the mail log, blanks only") << false << "  "
                                                               << " /srv/mail/mail.log"
                                                               << "/srv/mail";
        // A chosen log starts at its own full path, not at its folder.
        QTest::newRow("a chosen log keeps its own path") << true << "/var/log/mail.log"
                                                         << "/srv/logs/http.log"
                                                         << "/var/log/mail.log";
        // With neither path set, the dialog starts from an empty path.
        QTest::newRow("neither chosen") << true << ""
                                        << ""
                                        << "";
    }
    void chooseStartsBesideTheOtherLog()
    {
        QFETCH(bool, mail);
        QFETCH(QString, own);
        QFETCH(QString, other);
        QFETCH(QString, start);
        WindowFixture f;
        auto window = f.open();
        control<QLineEdit>(window.get(), controlsOf(mail).path)->setText(own);
        control<QLineEdit>(window.get(), controlsOf(!mail).path)->setText(other);
        control<QPushButton>(window.get(), controlsOf(mail).choose)->click();
        // Exactly one file dialog was opened, with the expected start.
        QCOMPARE(f.dialogs.startPaths, QStringList{start});
    }

    void loadRefusesAPathThatIsNoFile_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QString>("path");
        QTest::newRow("empty path") << false << "";
        QTest::newRow("blank path") << true << "   ";
        QTest::newRow("missing file") << false << "missing.log";
        QTest::newRow("a folder") << true << ".";
    }
    void loadRefusesAPathThatIsNoFile()
    {
        QFETCH(bool, mail);
        QFETCH(QString, path);
        const LogControls& c = controlsOf(mail);
        WindowFixture f;
        auto window = f.open();
        const QString before = control<QLabel>(window.get(), c.label)->text();
        // Blank paths are set as they are. The others are placed in the temporary folder, where
        // missing.log does not exist and '.' is the folder itself.
        control<QLineEdit>(window.get(), c.path)->setText(path.trimmed().isEmpty() ? path : f.dir.filePath(path));
        control<QPushButton>(window.get(), c.load)->click();
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY(!f.dialogs.errors.first().isEmpty());
        QCOMPARE(f.dialogs.questions, QStringList()); // refused before the question
        // A refused load leaves the last-record label and the table as they were.
        QCOMPARE(control<QLabel>(window.get(), c.label)->text(), before);
        QCOMPARE(rowsIn(window->database(), c.table), 0);
    }

    void loadStoresTheLog_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<bool>("resume");
        QTest::newRow("web, resumed") << false << true;
        QTest::newRow("web, every line") << false << false;
        QTest::newRow("mail, resumed") << true << true;
        QTest::newRow("mail, every line") << true << false;
    }
    void loadStoresTheLog()
    {
        QFETCH(bool, mail);
        QFETCH(bool, resume);
        const LogControls& c = controlsOf(mail);
        WindowFixture f;
        const int lines = 3000;
        const QString log = writeFile(f.dir, "server.log", mail ? mailLog(lines) : webLog(lines));
        auto window = f.open();
        // Blanks around the path, which loading has to trim to find the file.
        control<QLineEdit>(window.get(), c.path)->setText(" " + log + " ");
        // The only yes/no answer goes to the resume question; the stop question asked on close
        // finds none left.
        f.dialogs.answers = {resume};

        // Looked at while the import runs: it keeps the window painted by
        // handling events, so this runs in the middle of it.
        bool loadEnabledDuring = true;
        bool closedDuring = true;
        bool importingDuring = false;
        // Queued, so it runs only when events are processed, which the import does while it runs;
        // the click itself returns after the import.
        QMetaObject::invokeMethod(
            window.get(),
            [&] {
                importingDuring = window->isImporting();
                loadEnabledDuring = control<QPushButton>(window.get(), c.load)->isEnabled();
                // close() returns false when the close is refused; here, the import is still
                // running.
                closedDuring = window->close();
            },
            Qt::QueuedConnection);
        // Shown so that closing and enabled states act as they do for the user.
        window->show();
        // A snapshot of every widget's enabled state, taken before the load disables controls.
        const QStringList enabledBefore = enabledStates(window.get());
        control<QPushButton>(window.get(), c.load)->click();

        QCOMPARE(f.dialogs.errors, QStringList());
        // Closing asked whether to stop; no answer keeps importing.
        QCOMPARE(f.dialogs.questions, (QStringList{kResumeQuestion, kStopImportQuestion}));
        QVERIFY(importingDuring);
        QVERIFY(!loadEnabledDuring);
        QVERIFY(!closedDuring);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isImporting());

        // Every line is stored, resumed or not, as the table starts empty.
        QCOMPARE(rowsIn(window->database(), c.table), lines);
        QCOMPARE(rowsIn(window->database(), c.otherTable), 0);
        const QString endTime = ReadIniString(f.iniPath, "setup", c.timeKey);
        // The end time comes from the log's timestamps; only its date part is checked.
        QVERIFY(endTime.startsWith("18/Apr/2006"));
        QCOMPARE(control<QLabel>(window.get(), c.label)->text(), kLastRecord + endTime);
        QCOMPARE(f.dialogs.infos.size(), 1);
        // After the import the bar is back at 0 and counts to 1000.
        QCOMPARE(control<QProgressBar>(window.get(), c.bar)->value(), 0);
        QCOMPARE(control<QProgressBar>(window.get(), c.bar)->maximum(), 1000);
        QVERIFY(control<QPushButton>(window.get(), c.load)->isEnabled());
        // Every control comes back as it was, the parts of the date pickers
        // too; the history buttons stay disabled.
        QCOMPARE(enabledStates(window.get()), enabledBefore);
        QVERIFY(!control<QPushButton>(window.get(), "BackHist")->isEnabled());
    }

    void resumeQuestionCanBeCancelled_data()
    {
        // The answers, in order: the resume question, then the question
        // before a second copy (when it comes).
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QList<UserDialogs::Answer>>("choices");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("rows"); // after a first import of 3 lines and this one
        using A = UserDialogs::Answer;
        for (const bool mail : {false, true}) {
            const QString k = mail ? QStringLiteral("mail: ") : QStringLiteral("web: ");
            // Cancelling the resume question asks nothing more and imports nothing, so the table
            // keeps the 3 rows of the first import.
            QTest::newRow(qPrintable(k + "Esc or close cancels"))
                << mail << QList<A>{A::Cancel} << QList<bool>{} << 1 << 3;
            // Resuming a log already read to its end adds no rows.
            QTest::newRow(qPrintable(k + "Yes stores nothing twice"))
                << mail << QList<A>{A::Yes} << QList<bool>{} << 1 << 3;
            // No to resume means reading from the start, which asks about a second copy; declining
            // it keeps 3 rows, while Yes stores the lines again for 6.
            QTest::newRow(qPrintable(k + "No, then No")) << mail << QList<A>{A::No} << QList<bool>{false} << 2 << 3;
            QTest::newRow(qPrintable(k + "No, then Yes: a second copy"))
                << mail << QList<A>{A::No} << QList<bool>{true} << 2 << 6;
        }
    }
    void resumeQuestionCanBeCancelled()
    {
        QFETCH(bool, mail);
        QFETCH(QList<UserDialogs::Answer>, choices);
        QFETCH(QList<bool>, answers);
        QFETCH(int, questions);
        QFETCH(int, rows);
        const LogControls& c = controlsOf(mail);
        WindowFixture f;
        QByteArray bytes;
        // Three lines, at seconds 01 to 03 with users u1 to u3, ending in LF only.
        for (int i = 1; i <= 3; ++i) {
            const QByteArray n = QByteArray::number(i);
            bytes += mail ? "[18/Apr/2006 12:34:0" + n + "] SMTP: from: <u" + n +
                                ">, to: <x>, size: 1, client-host: 10.0.0.1\n"
                          : "10.0.0.1 - u" + n + " [18/Apr/2006:12:34:0" + n +
                                " +0400] \"GET http://a/ HTTP/1.1\" 200 1 0\n";
        }
        const QString log = writeFile(f.dir, "server.log", bytes);
        auto window = f.open();
        control<QLineEdit>(window.get(), c.path)->setText(log);
        // The first import answers Yes to resume and fills the table with 3 rows.
        f.dialogs.choices = {UserDialogs::Answer::Yes};
        control<QPushButton>(window.get(), c.load)->click();
        QCOMPARE(rowsIn(window->database(), c.table), 3);
        // The ini as the first import left it, to show that a load that never runs writes nothing.
        const QByteArray iniBefore = readFile(f.iniPath);
        // Cleared so that the checks below count only the second load.
        f.dialogs.questions.clear();
        f.dialogs.infos.clear();

        f.dialogs.choices = choices;
        f.dialogs.answers = answers;
        control<QPushButton>(window.get(), c.load)->click();
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(f.dialogs.questions.size(), questions);
        QCOMPARE(f.dialogs.questions.first(), kResumeQuestion);
        if (questions == 2)
            QVERIFY2(f.dialogs.questions[1].startsWith(QStringLiteral("Этот журнал уже загружен (3 строк, ")),
                     qPrintable(f.dialogs.questions[1]));
        QCOMPARE(rowsIn(window->database(), c.table), rows);
        // Applies to Cancel, and to No followed by No. Yes also leaves 3 rows but does run the
        // import, so it is excluded.
        if (rows == 3 && choices.first() != UserDialogs::Answer::Yes) {
            QCOMPARE(f.dialogs.infos, QStringList()); // nothing ran
            QCOMPARE(readFile(f.iniPath), iniBefore);
        }
    }

    void wrongFileIsRefusedInRussian()
    {
        WindowFixture f;
        // A text file that is not a log; loading must refuse it by its content.
        const QString log = writeFile(f.dir, "README.md", "# Zarvum\n\nA program.\n");
        auto window = f.open();
        control<QLineEdit>(window.get(), "PatchHttp")->setText(log);
        // Yes to resume, so the refusal cannot come from a cancelled question.
        f.dialogs.choices = {UserDialogs::Answer::Yes};
        control<QPushButton>(window.get(), "LoadHttp")->click();
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY2(f.dialogs.errors.first().contains(QStringLiteral("не похож на HTTP-журнал")),
                 qPrintable(f.dialogs.errors.first()));
        QCOMPARE(f.dialogs.infos, QStringList());
        QCOMPARE(rowsIn(window->database(), "http"), 0);
        // The refused load records no end time.
        QCOMPARE(ReadIniString(f.iniPath, "setup", "EndTimeHttp"), QString());
    }

    void settingsPageNamesTheDatabase()
    {
        WindowFixture f;
        auto window = f.open();
        const QString text = control<QLabel>(window.get(), "FilesInUse")->text();
        // The label shows the database path with the platform's native separators.
        QVERIFY2(text.contains(QStringLiteral("База данных: %1").arg(QDir::toNativeSeparators(f.databasePath))),
                 qPrintable(text));
    }

    void clearAsksFirst_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<bool>("answer");
        QTest::newRow("web, No") << false << false;
        QTest::newRow("web, Yes") << false << true;
        QTest::newRow("mail, No") << true << false;
        QTest::newRow("mail, Yes") << true << true;
    }
    void clearAsksFirst()
    {
        QFETCH(bool, mail);
        QFETCH(bool, answer);
        const LogControls& c = controlsOf(mail);
        WindowFixture f;
        // Values that clearing must reset (Yes) or leave (No).
        WriteIniString(f.iniPath, "setup", c.timeKey, "18/Apr/2006:12:34:56");
        WriteIniString(f.iniPath, "setup", c.positionKey, "7");
        auto window = f.open();
        Database& db = window->database();
        // One row in each table, so clearing one table can be seen to leave the other.
        db.execute("INSERT INTO http (datatimes, Datka, UDatka, IPklient, Users, Url, Syte, Sizes) VALUES "
                   "('18/Apr/2006:12:34:56', '18.04.2006', 1145318400, '10.0.0.1', 'u', 'http://a/', 'http://a', 1)");
        db.execute("INSERT INTO mail (tip, datatimes, Datka, UDatka, FromMail, ToMail, SizeMail, IpComp) VALUES "
                   "(1, '18/Apr/2006 12:34:56', '18.04.2006', 1145318400, 'a', 'b', 1, '')");
        const QString before = control<QLabel>(window.get(), c.label)->text();
        // The label shows kLastRecord followed by the stored end time.
        QCOMPARE(before, kLastRecord + "18/Apr/2006:12:34:56");

        f.dialogs.answers = {answer};
        control<QPushButton>(window.get(), c.clear)->click();
        QCOMPARE(f.dialogs.questions, QStringList{clearQuestion(mail ? LogKind::Mail : LogKind::Web)});
        QCOMPARE(f.dialogs.errors, QStringList());
        QCOMPARE(rowsIn(db, c.table), answer ? 0 : 1);
        QCOMPARE(rowsIn(db, c.otherTable), 1);
        // Yes resets the position to 0 and empties the time; No leaves 7 and the time as they
        // were.
        QCOMPARE(ReadIniString(f.iniPath, "setup", c.positionKey), answer ? "0" : "7");
        QCOMPARE(ReadIniString(f.iniPath, "setup", c.timeKey), answer ? "" : "18/Apr/2006:12:34:56");
        // After clearing, the label shows kLastRecord with no time after it.
        QCOMPARE(control<QLabel>(window.get(), c.label)->text(), answer ? kLastRecord : before);
    }
};

QTEST_MAIN(TstLogButtons)
#include "tst_LogButtons.moc"

/*
 * Drives the main window and zarvum-cli side by side and checks that they render identical report
 * pages. initTestCase imports both sample logs through the window, imports them again through the
 * command line into a separate database, and fills in a full request in the window's controls. It
 * then writes that request to the settings file that both programs read. Each samePages row picks
 * the log kind, may uncheck users or sections, builds the summary and follows a path of link codes
 * in the window's browser. It then replays the same request as a report or page command and
 * compares the two HTML pages byte for byte. The window, its scripted dialogs and the temporary
 * directory persist across rows, so each row starts from the state the earlier rows left.
 */
#include "EndToEnd.h"
#include "support/ScriptedDialogs.h"

#include "app/PriceEdit.h"
#include "settings/IniFile.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextBrowser>

using namespace zarvum;
using namespace zarvum::test;

namespace {

// Outcome of one zarvum-cli run; exitCode stays -1 after a timeout or a crash, and after a timeout
// err holds the QProcess error text instead of the child's stderr.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Where two page texts first part, with a little of each around it.
QString firstDifference(const QByteArray& a, const QByteArray& b)
{
    // i stops at the first index where the arrays differ, or at the shorter size when one is a
    // prefix of the other; for example, an equal 100-byte prefix gives i = 100.
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // Context starts up to 60 bytes before the split and spans 120 bytes, so the first differing
    // byte sits near the middle; for example, i = 10 clamps to 0 and shows bytes 0 to 119.
    const qsizetype from = std::max<qsizetype>(0, i - 60);
    return QStringLiteral("byte %1 of %2/%3:\n  window: %4\n  cli:    %5")
        .arg(i)
        .arg(a.size())
        .arg(b.size())
        .arg(QString::fromUtf8(a.mid(from, 120)), QString::fromUtf8(b.mid(from, 120)));
}

} // namespace

// zarvum-cli and the window read the same settings file and give the same
// pages: every summary and detail page that the window shows for a request is
// byte for byte what the command line writes for the same request, each
// program working on its own import of the sample logs.
class TstCliMatchesWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the scripted answers and the recorded error messages for the window's dialogs; every
    // step checks that errors stays empty.
    ScriptedDialogs m_dialogs;
    // Created once in initTestCase, so the request set up there carries into every samePages row.
    std::unique_ptr<MainWindow> m_window;
    // Settings file shared by the window and the command line; the CLI takes the prices and the
    // site list from it.
    QString m_iniPath;
    // The command line imports into this database, apart from the window's window.mdb, so each
    // program works on its own import.
    QString m_cliDatabase;
    // Period from one day before the earliest entry in either log to the latest entry; it is set
    // in the window and passed to every CLI run.
    QDate m_start;
    QDate m_end;

    // Looks up a window control by its object name through the test support control helper.
    template <class T>
    T* find(const char* name)
    {
        return control<T>(m_window.get(), name);
    }
    // Day.month.year form passed to --from and --to; for example, 5 March 2007 becomes 05.03.2007.
    QString date(QDate d) const { return d.toString(QStringLiteral("dd.MM.yyyy")); }

    // Runs zarvum-cli from the temporary directory, with the CLI database and the shared settings
    // file placed before the given arguments, and waits up to 120 seconds.
    CliRun cli(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The window's pages are written in the Russian locale of this test.
        env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
        // LC_ALL overrides every LC_* category, so no locale setting inherited from the test's
        // environment can change the child's formatting.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_dir.path());
        // The binary is taken from ZARVUM_BINARY_DIR; if the variable is unset, the path is just
        // /src/zarvum-cli.
        const QString program = qEnvironmentVariable("ZARVUM_BINARY_DIR") + QStringLiteral("/src/zarvum-cli");
        process.start(program, QStringList{"--db", m_cliDatabase, "--ini", m_iniPath} + arguments);
        CliRun run;
        // On a timeout the output is left unread and exitCode stays -1.
        if (!process.waitForFinished(120000)) {
            run.err = process.errorString().toUtf8();
            return run;
        }
        // A crash maps to -1, so a check for exit code 0 fails the same way it would on a timeout.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    // Types the log path into the field, clicks the load button and answers the first scripted
    // question with false; any error dialog fails the test.
    void importThroughTheWindow(const char* field, const char* button, const QString& log)
    {
        find<QLineEdit>(field)->setText(log);
        m_dialogs.answers = {false};
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
        QCOMPARE(m_dialogs.errors, QStringList());
    }

    // Clicks a kind radio button, then confirms the mail button's state, which catches a click
    // that did not land.
    void chooseKind(bool mail)
    {
        QTest::mouseClick(find<QRadioButton>(mail ? "RadioMail" : "RadioHttp"), Qt::LeftButton);
        QCOMPARE(find<QRadioButton>("RadioMail")->isChecked(), mail);
    }

private slots:
    void initTestCase()
    {
        // Sets Russian as the default locale so the window formats numbers and dates like the CLI
        // child started under ru_RU.UTF-8.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_dir.isValid());
        m_iniPath = m_dir.filePath(QStringLiteral("kerio.ini"));
        m_cliDatabase = m_dir.filePath(QStringLiteral("cli.mdb"));
        const QString httpLog = samplePath(QStringLiteral("http.log"));
        const QString mailLog = samplePath(QStringLiteral("mail.log"));
        const LogSpan http = logSpan(httpLog);
        const LogSpan mail = logSpan(mailLog);
        // An invalid first date means a log gave no dates; the failure message names the http log
        // path.
        QVERIFY2(http.first.isValid() && mail.first.isValid(), qPrintable(httpLog));
        // One day before the earliest entry; for example, logs that start on 1 and 3 March give
        // the last day of February.
        m_start = std::min(http.first, mail.first).addDays(-1);
        m_end = std::max(http.last, mail.last);

        // The window gets its own database file but the same settings path as the CLI.
        m_window = std::make_unique<MainWindow>(m_iniPath, m_dir.filePath(QStringLiteral("window.mdb")), &m_dialogs);
        m_window->show();
        // Waits until the window is exposed so the simulated clicks reach real widgets.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        importThroughTheWindow("PatchHttp", "LoadHttp", httpLog);
        importThroughTheWindow("PatchMail", "LoadMail", mailLog);

        // The command line imports the same logs into its own database.
        for (const auto& [kind, log] : {std::pair{"http", httpLog}, std::pair{"mail", mailLog}}) {
            // Each import must exit with 0 and print the loaded-line count on stdout.
            const CliRun run = cli({"import", kind, log, "--no-resume"});
            QVERIFY2(run.exitCode == 0, run.err.constData());
            QVERIFY2(run.out.startsWith("Загружено строк: "), run.out.constData());
        }

        // A request with every part set: period, prices, an active site list
        // naming the most visited site, all sections of both logs.
        find<QDateEdit>("StartDate")->setDate(m_start);
        find<QDateEdit>("EndDate")->setDate(m_end);
        // Prices are written with a decimal comma, as the Russian locale expects.
        find<PriceEdit>("CenaInMb")->setPriceText(QStringLiteral(" 1,50"));
        find<PriceEdit>("CenaOutMb")->setPriceText(QStringLiteral(" 0,75"));
        // The http site with the most rows in the window's database, ties broken by name, goes
        // into the active site list.
        RowSet top = m_window->database().select(
            QStringLiteral("SELECT Syte, count(*) AS n FROM http GROUP BY Syte ORDER BY n DESC, Syte LIMIT 1"));
        QVERIFY(top.next());
        const QString excluded = top.text(QStringLiteral("Syte")).section(QStringLiteral("//"), 1);
        QVERIFY(!excluded.isEmpty());
        // Turns on the site list check; the settings read-back below expects the value 1.
        QTest::mouseClick(find<QCheckBox>("CheckWereNo"), Qt::LeftButton);
        auto* sites = find<QPlainTextEdit>("BlockSyte");
        // The site is typed into the focused field and focus then moves to another field, as a
        // user would do it.
        sites->setFocus();
        QTest::keyClicks(sites, excluded + QStringLiteral(";"));
        find<QLineEdit>("PatchHttp")->setFocus();
        // Clicks the all-sections box once under each kind, mail first and then web, so web is the
        // selected kind when setup ends.
        for (bool mail : {true, false}) {
            chooseKind(mail);
            QTest::mouseClick(find<QCheckBox>("CheckAllDetal"), Qt::LeftButton);
        }
        // What the window keeps only at close reaches the settings file now.
        QVERIFY(m_window->storeAtClose());
        // The read-back shows that the check and the site list, with its trailing semicolon,
        // reached the setup section.
        QCOMPARE(ReadIniString(m_iniPath, "setup", "CheckWereNo"), QStringLiteral("1"));
        QCOMPARE(ReadIniString(m_iniPath, "setup", "BlockSyte"), excluded + QStringLiteral(";"));
        QCOMPARE(m_dialogs.errors, QStringList());
    }

    // Each row gives a log kind and the link codes to click in order (empty for the summary
    // itself). It also says whether odd-numbered users are unchecked, which section indices to
    // check, and whether the CLI gets the last link as raw code plus value rather than as the
    // encoded href.
    void samePages_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QString>("path");     // link codes followed from the summary, in order
        QTest::addColumn<bool>("someUsers");   // every other user unchecked
        QTest::addColumn<QString>("sections"); // sections checked for this request; empty: as stored
        QTest::addColumn<bool>("plainHref");   // the href handed over without percent-encoding

        QTest::newRow("web summary") << false << "" << false << "" << false;
        QTest::newRow("web summary, some users") << false << "" << true << "" << false;
        QTest::newRow("web summary, two sections") << false << "" << false << "0,3" << false;
        QTest::newRow("web user's sites") << false << "5" << false << "" << false;
        QTest::newRow("web site analysis") << false << "5 6" << false << "" << false;
        QTest::newRow("web site analysis from the leaders") << false << "6" << false << "" << true;
        QTest::newRow("web client address") << false << "7" << false << "" << true;
        QTest::newRow("web days of a month") << false << "8" << false << "" << true;
        QTest::newRow("mail summary") << true << "" << false << "" << false;
        QTest::newRow("mail summary, some users") << true << "" << true << "" << false;
        QTest::newRow("mail summary, one section") << true << "" << false << "2" << false;
        QTest::newRow("mail incoming mailbox") << true << "1" << false << "" << false;
        QTest::newRow("mail outgoing mailbox") << true << "2" << false << "" << true;
        QTest::newRow("mail sending address") << true << "3" << false << "" << true;
        // "41" and "42" are single link codes, not two steps, because the path is split only on
        // spaces.
        QTest::newRow("mail incoming days of a month") << true << "41" << false << "" << true;
        QTest::newRow("mail outgoing days of a month") << true << "42" << false << "" << false;
    }
    void samePages()
    {
        QFETCH(bool, mail);
        QFETCH(QString, path);
        QFETCH(bool, someUsers);
        QFETCH(QString, sections);
        QFETCH(bool, plainHref);

        chooseKind(mail);
        QStringList users;
        auto* list = find<QListWidget>("CheckUsers");
        // Needs at least two users so that the some-users rows leave at least one user checked and
        // one unchecked.
        QVERIFY(list->count() > 1);
        // For someUsers rows, odd indices are unchecked and the remaining names, in list order,
        // form the --users list; for example, four users give users 0 and 2.
        for (int i = 0; i < list->count(); ++i) {
            if (someUsers && i % 2 == 1)
                list->item(i)->setCheckState(Qt::Unchecked);
            else
                users << list->item(i)->text();
        }
        // Clicks the all-sections box when the row ends, even after a failed check, because the
        // window carries over into the next row.
        const auto restoreSections = qScopeGuard(
            [this] { QTest::mouseClick(find<QCheckBox>("CheckAllDetal"), Qt::LeftButton); });
        if (!sections.isEmpty()) {
            auto* detail = find<QListWidget>("CheckDetal");
            for (int i = 0; i < detail->count(); ++i)
                detail->item(i)->setCheckState(sections.split(',').contains(QString::number(i)) ? Qt::Checked
                                                                                                : Qt::Unchecked);
        }

        QTest::mouseClick(find<QPushButton>("CreateResult"), Qt::LeftButton);
        QCOMPARE(m_dialogs.errors, QStringList());
        auto* view = find<QTextBrowser>("WebBrowser");
        QString href;
        // Each code clicks one link on the current page; href keeps only the last link followed,
        // and that is what the page command receives.
        for (const QString& code : path.split(' ', Qt::SkipEmptyParts)) {
            const QList<Link> links = linksWithCode(view, code);
            QVERIFY2(!links.isEmpty(), qPrintable(code));
            // A Cyrillic value when the page has one: it must survive both ways.
            Link link = links.first();
            // A value whose Latin-1 and UTF-8 bytes differ holds non-ASCII characters, so the
            // first such link is preferred over the first link.
            for (const Link& l : links) {
                if (l.value.toLatin1() != l.value.toUtf8()) {
                    link = l;
                    break;
                }
            }
            // The link is clicked in the encoded form the window itself produces.
            QVERIFY(clickLink(view, makeHref(link.code, link.value)));
            QCOMPARE(m_dialogs.errors, QStringList());
            // For plainHref rows the CLI gets the unencoded code and value, so the rows cover both
            // forms of href.
            href = plainHref ? link.code + link.value : makeHref(link.code, link.value);
        }
        // The closing Table tag rules out an empty or cut-off page before the byte comparison.
        const QByteArray windowPage = m_window->currentPage().toUtf8();
        QVERIFY(windowPage.contains("</Table>"));

        const QString out = m_dir.filePath(QStringLiteral("page.html"));
        // Removes the previous row's output so that a CLI run which writes nothing cannot pass on
        // stale content.
        QFile::remove(out);
        QStringList arguments;
        // Summary rows use report with the same user and section filters; link rows use page with
        // the last href.
        if (path.isEmpty()) {
            arguments << "report" << (mail ? "mail" : "web");
            if (someUsers)
                arguments << "--users" << users.join(',');
            if (!sections.isEmpty())
                arguments << "--sections" << sections;
        } else {
            arguments << "page" << (mail ? "mail" : "web") << href;
        }
        // Only the period is passed here; the prices and the site list come from the settings
        // file.
        arguments << "--from" << date(m_start) << "--to" << date(m_end) << "--out" << out;
        const CliRun run = cli(arguments);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QByteArray cliPage = readFile(out);
        // On a mismatch, the message shows where the two pages first differ.
        QVERIFY2(cliPage == windowPage, qPrintable(firstDifference(windowPage, cliPage)));
    }
};

// Uses a full GUI application because the test shows a real window.
QTEST_MAIN(TstCliMatchesWindow)
#include "tst_CliMatchesWindow.moc"

/*
 * Runs the command-line program as a separate process and checks its exit code, standard output,
 * standard error and the files it leaves behind. Each test works in a fresh temporary folder, and
 * runCli points --db and --ini at files inside it, so no test sees another's database or settings.
 * The exit codes the tests expect are 2 for a wrong command line (with the usage text on standard
 * error), 1 for a failure while running, and 0 for success. Most report tests first import
 * kHttpLog and then ask for April 2006, the month its records fall in.
 */
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zarvum;

namespace {

using test::cliPath;
using Run = test::ProgramRun;

// zarvum-cli on the database and settings file of the test's folder.
Run runCli(const QTemporaryDir& dir, QStringList args)
{
    // The options are appended after the caller's arguments, and the folder is also the working
    // directory, so every run uses this test's own database and settings file.
    args << "--db" << dir.filePath("zedezi.mdb") << "--ini" << dir.filePath("kerio.ini");
    return test::runProgram(cliPath(), args, dir.path());
}

const QByteArray kHttpLog =
    "192.168.0.15 - user1 [18/Apr/2006:12:34:56 +0400] \"GET http://intranet/news/today.html HTTP/1.1\" 200 5120 0\n"
    "this is not a log line\n"
    "192.168.0.16 - user2 [19/Apr/2006:08:00:00 +0400] \"GET http://example.com/a HTTP/1.1\" 200 1048576 0\n";

} // namespace

class TstCli : public QObject {
    Q_OBJECT
private slots:
    void wrongCommandLines_data()
    {
        // Each row gives the arguments and a piece of text that standard error must contain. The
        // valid period is appended so that only the fault the row names is wrong.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QStringList period = {"--from", "01.04.2006", "--to", "30.04.2006"};
        QTest::newRow("no command") << QStringList{} << "не задана команда";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << "неизвестная команда";
        QTest::newRow("unknown option") << (QStringList{"report", "web", "--colour"} + period)
                                        << "неизвестный параметр --colour";
        // 31 February does not exist, so the date is refused even though it has the right form.
        QTest::newRow("bad date") << QStringList{"report", "web", "--from", "31.02.2006", "--to", "30.04.2006"}
                                  << "неверная дата «31.02.2006»";
        QTest::newRow("missing date") << QStringList{"report", "web", "--from", "01.04.2006"}
                                      << "не задан параметр --to";
        QTest::newRow("unknown section") << (QStringList{"report", "web", "--sections", "0,5"} + period)
                                         << "неизвестный раздел «5»";
        QTest::newRow("unknown log type") << (QStringList{"report", "ftp"} + period) << "неизвестный тип лога «ftp»";
        QTest::newRow("unknown link code")
            << (QStringList{"page", "web", "9user1"} + period) << "неизвестный код ссылки";
        QTest::newRow("mail link on web") << (QStringList{"page", "web", "1box"} + period) << "относится к отчёту mail";
        QTest::newRow("bad method") << QStringList{"import", "http", "x.log", "--method", "lines"}
                                    << "неизвестный способ докачки";
        QTest::newRow("export without folder")
            << (QStringList{"export", "web"} + period) << "не задан параметр --out DIR";
        // Rows that pass --out x let the test check that a refused command created no "x" in the
        // folder.
        QTest::newRow("export bad depth")
            << (QStringList{"export", "web", "--out", "x", "--depth", "-1"} + period) << "неверная глубина «-1»";
        // The start of this period is after its end. Report, page and export must all refuse it
        // with the same message.
        const QStringList reversed = {"--from", "30.04.2006", "--to", "01.04.2006"};
        const QString reversedMessage = "Начало периода 30.04.2006 позже его конца 01.04.2006: отчёт не построен";
        QTest::newRow("report start after end") << (QStringList{"report", "mail"} + reversed) << reversedMessage;
        QTest::newRow("page start after end") << (QStringList{"page", "web", "5user1"} + reversed) << reversedMessage;
        QTest::newRow("export start after end")
            << (QStringList{"export", "web", "--out", "x"} + reversed) << reversedMessage;
        QTest::newRow("charts both ways") << (QStringList{"report", "web", "--charts", "--no-charts"} + period)
                                          << "--charts и --no-charts исключают друг друга";
    }
    void wrongCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const Run r = runCli(dir, args);
        // A command-line error is exit 2, which keeps it apart from the exit 1 of a failure while
        // running.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.err.contains("Использование:"));
        // Standard output stays empty, so a caller that redirects it to a file gets nothing
        // half-written.
        QVERIFY(r.out.isEmpty());
        // Refused before anything is written.
        QVERIFY(!QFile::exists(dir.filePath("x")));
    }

    void helpGoesToStandardOutput()
    {
        QTemporaryDir dir;
        const Run r = runCli(dir, {"--help"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("zarvum-cli import http|mail FILE"));
    }

    // Run with only a missing log path, the program must fail before it creates the settings file.
    void missingLogFileFailsWithoutTouchingAnything()
    {
        QTemporaryDir dir;
        const Run r = runCli(dir, {"import", "http", dir.filePath("nosuch.log")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("nosuch.log"), qPrintable(r.err));
        QVERIFY(!QFile::exists(dir.filePath("kerio.ini")));
    }

    void importReportsStoredAndSkippedLines()
    {
        QTemporaryDir dir;
        const QString log = test::writeFile(dir, "http.log", kHttpLog);
        Run r = runCli(dir, {"import", "http", log, "--no-resume"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("Загружено строк: 2; пропущено: 1; последняя запись: 19/Apr/2006:08:00:00\n"));
        QVERIFY2(r.err.contains("Пропущены строки: 2"), qPrintable(r.err));
        // Not a terminal: no progress line.
        QVERIFY(!r.err.contains("Загрузка:"));

        // The same keys as the window writes; a resumed import of the unchanged
        // file stores nothing more.
        QVERIFY(test::readFile(dir.filePath("kerio.ini")).contains("EndTimeHttp=19/Apr/2006:08:00:00"));
        // The second run resumes by offset on the unchanged file, so it finds nothing new and
        // stores 0 lines. This works only because the first run stored its position in kerio.ini.
        r = runCli(dir, {"import", "http", log, "--method", "offset"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith("Загружено строк: 0;"), qPrintable(r.out));
    }

    // Counts are grouped as in the window's messages; line numbers are not.
    void importCountsAreGrouped()
    {
        // The file is 1000 good lines, one bad line, then 1000 good lines. That gives 2000 stored
        // (written as "2 000" with a no-break space), 1 skipped, and the bad line reported as 1001
        // with no grouping.
        QTemporaryDir dir;
        QByteArray lines;
        for (int i = 0; i < 1000; ++i)
            lines += "192.168.0.15 - user1 [18/Apr/2006:12:34:56 +0400] \"GET http://intranet/ HTTP/1.1\" 200 512 0\n";
        const QString log = test::writeFile(dir, "http.log", lines + "this is not a log line\n" + lines);
        const Run r = runCli(dir, {"import", "http", log, "--no-resume"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out,
                 QStringLiteral("Загружено строк: 2\u00A0000; пропущено: 1; последняя запись: 18/Apr/2006:12:34:56\n"));
        QVERIFY2(r.err.contains("Пропущены строки: 1001\n"), qPrintable(r.err));
    }

    void secondCopyNeedsAgain()
    {
        QTemporaryDir dir;
        const QString log = test::writeFile(dir, "http.log", kHttpLog);
        // The first import uses the default method. This puts the file in the database and its
        // position in kerio.ini.
        QCOMPARE(runCli(dir, {"import", "http", log}).exitCode, 0);
        const QByteArray iniBefore = test::readFile(dir.filePath("kerio.ini"));

        // --no-resume on a file the database holds: refused, nothing changed.
        Run r = runCli(dir, {"import", "http", log, "--no-resume"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Этот журнал уже загружен (2 строк, "), qPrintable(r.err));
        QVERIFY2(r.err.contains("--again"), qPrintable(r.err));
        // The refused run must leave kerio.ini byte for byte as it was.
        QCOMPARE(test::readFile(dir.filePath("kerio.ini")), iniBefore);

        // --again together with --resume is treated as a wrong command line (exit 2), not as a
        // failure while running.
        r = runCli(dir, {"import", "http", log, "--resume", "--again"});
        QCOMPARE(r.exitCode, 2);

        // With both --no-resume and --again the whole file is stored a second time, so the count
        // is again 2.
        r = runCli(dir, {"import", "http", log, "--no-resume", "--again"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith("Загружено строк: 2;"), qPrintable(r.out));
    }

    void wrongFileFailsAndChangesNothing()
    {
        QTemporaryDir dir;
        const QString log = test::writeFile(dir, "http.log", kHttpLog);
        QCOMPARE(runCli(dir, {"import", "http", log}).exitCode, 0);
        const QByteArray iniBefore = test::readFile(dir.filePath("kerio.ini"));
        // In the first pass the HTTP log is imported as mail, and in the second a plain notes file
        // is imported as HTTP. Both must be rejected as not looking like that kind of log, and
        // kerio.ini must stay unchanged.
        for (const QString& kind : {QStringLiteral("mail"), QStringLiteral("http")}) {
            const QString other = kind == "mail" ? log
                                                 : test::writeFile(dir, "notes.txt", "just some notes\nand more\n");
            const Run r = runCli(dir, {"import", kind, other});
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains("не похож на"), qPrintable(r.err));
            QCOMPARE(test::readFile(dir.filePath("kerio.ini")), iniBefore);
        }
        // A resumed import of the real log still stores 0. This shows the rejected runs did not
        // move the position saved after the first import.
        const Run again = runCli(dir, {"import", "http", log});
        QVERIFY2(again.out.startsWith("Загружено строк: 0;"), qPrintable(again.out));
    }

    void outOnAFullDiskFails()
    {
        // On systems that have /dev/full, every write to it fails with "no space left on device".
        // The test runs only where that file exists.
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full here");
        QTemporaryDir dir;
        QCOMPARE(runCli(dir, {"import", "http", test::writeFile(dir, "http.log", kHttpLog)}).exitCode, 0);
        const Run r = runCli(dir,
                             {"report", "web", "--from", "01.04.2006", "--to", "30.04.2006", "--out", "/dev/full"});
        // A report whose output cannot be written must end with exit 1 and name the file. It must
        // not report success.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Не удалось записать файл «/dev/full»"), qPrintable(r.err));
    }

    // A report of a database file that is not there (a mistyped --db, a cron
    // job started in another folder) fails instead of creating an empty
    // database and printing an empty page.
    void reportsOfAMissingDatabaseFail_data()
    {
        QTest::addColumn<QStringList>("args");
        const QStringList period = {"--from", "01.04.2006", "--to", "30.04.2006"};
        QTest::newRow("report") << (QStringList{"report", "web", "--out", "x"} + period);
        QTest::newRow("page") << (QStringList{"page", "web", "5user1", "--out", "x"} + period);
        QTest::newRow("export") << (QStringList{"export", "mail", "--out", "x"} + period);
    }
    void reportsOfAMissingDatabaseFail()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const Run r = runCli(dir, args);
        QCOMPARE(r.exitCode, 1);
        // The message gives the database path with the platform's native separators, so the test
        // converts its own path the same way before comparing.
        QVERIFY2(r.err.contains(QStringLiteral("Файла базы данных «%1» нет: отчёт не построен")
                                    .arg(QDir::toNativeSeparators(dir.filePath("zedezi.mdb")))),
                 qPrintable(r.err));
        // The missing database must not be created as a side effect, and no output file may be
        // written either.
        QVERIFY(!QFile::exists(dir.filePath("zedezi.mdb")));
        QVERIFY(!QFile::exists(dir.filePath("x")));
    }

    // An import holds an SQLite file until it commits. A report started
    // meanwhile (a cron job) waits for it, longer than the few seconds a
    // window waits, and then reads what was committed.
    void reportWaitsForAWriterToCommit()
    {
        QTemporaryDir dir;
        QCOMPARE(runCli(dir, {"import", "http", test::writeFile(dir, "http.log", kHttpLog)}).exitCode, 0);
        const QString connection = QStringLiteral("writer");
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase("QSQLITE", connection);
            writer.setDatabaseName(dir.filePath("zedezi.mdb"));
            QVERIFY(writer.open());
            QSqlQuery q(writer);
            // BEGIN EXCLUSIVE locks the SQLite file against readers. The DELETE of user2's rows
            // stays uncommitted while the report is started.
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            QVERIFY(q.exec("DELETE FROM http WHERE Users = 'user2'"));
            QProcess report;
            report.setWorkingDirectory(dir.path());
            report.start(cliPath(), {"report", "web", "--from", "01.04.2006", "--to", "30.04.2006", "--db",
                                     dir.filePath("zedezi.mdb"), "--ini", dir.filePath("kerio.ini")});
            QVERIFY(report.waitForStarted());
            // waitForFinished must time out after 6 seconds, which means the report is still
            // waiting for the lock and has not failed or finished. Its standard error is shown if
            // it did finish.
            QVERIFY2(!report.waitForFinished(6000), qPrintable(QString::fromUtf8(report.readAllStandardError())));
            QVERIFY(q.exec("COMMIT"));
            // After COMMIT the report gets up to 60 seconds. It must then see the committed
            // delete: user1 is present and user2 is gone.
            QVERIFY(report.waitForFinished(60000));
            QCOMPARE(report.exitCode(), 0);
            const QString page = QString::fromUtf8(report.readAllStandardOutput());
            QVERIFY(page.contains("user1"));
            QVERIFY(!page.contains("user2"));
        }
        QSqlDatabase::removeDatabase(connection);
    }

    void databaseNamedInTheSettingsFile()
    {
        QTemporaryDir dir;
        const QString log = test::writeFile(dir, "http.log", kHttpLog);
        // No --db is given. The settings file names the database by a path relative to its own
        // folder (conf), while the process runs in a different folder (elsewhere).
        test::writeFile(dir, "conf/kerio.ini", "[setup]\nDatabase=../data/office.mdb\n");
        QDir(dir.path()).mkdir("data");
        QDir(dir.path()).mkdir("elsewhere");
        QProcess p;
        p.setWorkingDirectory(dir.filePath("elsewhere"));
        p.start(cliPath(), {"import", "http", log, "--ini", dir.filePath("conf/kerio.ini")});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        // The database appears at data/office.mdb, resolved from the settings file's folder. No
        // default zedezi.mdb is created in the working directory.
        QVERIFY(QFile::exists(dir.filePath("data/office.mdb")));
        QVERIFY(!QFile::exists(dir.filePath("elsewhere/zedezi.mdb")));
    }

    void mailImportSaysWhatWasPassedOver()
    {
        QTemporaryDir dir;
        // One Recv record with two recipients and two Sent lines. The import stores 1 record, adds
        // 1 more for the second recipient, and reports the 2 Sent lines as passed over.
        const QString log = test::writeFile(
            dir, "mail.log",
            "[18/Apr/2006 12:00:01] Recv: Queue-ID: 1-1, Service: SMTP, From: <a@x.ru>, To: <b@y.ru>, <c@y.ru>, Size: "
            "10, Sender-Host: 10.0.0.1\n"
            "[18/Apr/2006 12:00:02] Sent: Queue-ID: 1-1, Recipient: <b@y.ru>, Result: delivered, Status: 2.0.0\n"
            "[18/Apr/2006 12:00:02] Sent: Queue-ID: 1-1, Recipient: <c@y.ru>, Result: delivered, Status: 2.0.0\n");
        const Run r = runCli(dir, {"import", "mail", log, "--no-resume"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out,
                 QStringLiteral("Загружено строк: 1; пропущено: 0; последняя запись: 18/Apr/2006 12:00:01\n"
                                "Письма нескольким получателям: добавлено записей по дополнительным получателям — 1\n"
                                "Не учитываются в отчётах: строки доставки (Sent:) — 2\n"));
    }

    void progressLineOnlyOnATerminal()
    {
        QTemporaryDir dir;
        const QString log = test::writeFile(dir, "http.log", kHttpLog);
        // script(1) gives the command a pseudo terminal.
        const QString command = QStringLiteral("'%1' import http '%2' --no-resume --db '%3' --ini '%4'")
                                    .arg(cliPath(), log, dir.filePath("zedezi.mdb"), dir.filePath("kerio.ini"));
        QProcess p;
        // -q keeps script quiet, -e makes it return the command's exit code, -c runs the command,
        // and /dev/null discards the typescript. The child's terminal output comes back on
        // script's standard output.
        p.start("script", {"-qec", command, "/dev/null"});
        QVERIFY(p.waitForFinished(120000));
        const QString all = QString::fromUtf8(p.readAll());
        // Under a terminal the progress line reaches 100% and the summary still follows it. The
        // earlier import tests, which are not under a terminal, check that no progress line
        // appears there.
        QVERIFY2(all.contains("Загрузка: 100%"), qPrintable(all));
        QVERIFY(all.contains("Загружено строк: 2"));
    }

    void exportShowsProgressOnATerminalAndCountsPages()
    {
        QTemporaryDir dir;
        const QString log = test::writeFile(dir, "http.log", kHttpLog);
        QCOMPARE(runCli(dir, {"import", "http", log, "--no-resume"}).exitCode, 0);
        // --sections 0 keeps the export to the summary, the user pages and their site pages, which
        // is why the count is 5.
        const QString command =
            QStringLiteral(
                "'%1' export web --from 01.04.2006 --to 30.04.2006 --sections 0 --out '%2' --db '%3' --ini '%4'")
                .arg(cliPath(), dir.filePath("pub"), dir.filePath("zedezi.mdb"), dir.filePath("kerio.ini"));
        QProcess p;
        p.start("script", {"-qec", command, "/dev/null"});
        QVERIFY(p.waitForFinished(120000));
        const QString all = QString::fromUtf8(p.readAll());
        // The summary, two users, one site each.
        QVERIFY2(all.contains("Экспорт: 5 из 5 страниц"), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Записано страниц: 5 в папку «%1»").arg(dir.filePath("pub"))),
                 qPrintable(all));
        // The number of HTML files actually in the folder must match the count the program
        // printed.
        QCOMPARE(QDir(dir.filePath("pub")).entryList({"*.html"}, QDir::Files).size(), 5);
    }

    void reportAndPageAreFramedPages()
    {
        QTemporaryDir dir;
        const QString log = test::writeFile(dir, "http.log", kHttpLog);
        QCOMPARE(runCli(dir, {"import", "http", log, "--no-resume"}).exitCode, 0);
        const QStringList period = {"--from", "01.04.2006", "--to", "30.04.2006"};

        Run report = runCli(dir, QStringList{"report", "web", "--sections", "0"} + period);
        QCOMPARE(report.exitCode, 0);
        // Report text on standard output is a whole page: it opens with the UTF-8 charset head and
        // closes with the body and html tags.
        QVERIFY(report.out.startsWith("<html><head><meta charset=\"utf-8\"></head><body bgcolor=#ffffff>"));
        QVERIFY(report.out.endsWith("</body></html>"));
        QVERIFY(report.out.contains("user1"));
        QVERIFY(report.out.contains("user2"));

        // --users narrows the report; --out writes the same text to a file.
        const QString outFile = dir.filePath("report.html");
        QCOMPARE(runCli(dir,
                        QStringList{"report", "web", "--sections", "0", "--users", "user2", "--out", outFile} + period)
                     .exitCode,
                 0);
        const QString written = QString::fromUtf8(test::readFile(outFile));
        QVERIFY(written.contains("user2"));
        QVERIFY(!written.contains("user1"));

        // A link as it stands in the report and its percent-encoded form open
        // the same page.
        const Run plain = runCli(dir, QStringList{"page", "web", "5user1"} + period);
        // %75 decodes to "u", so both links name 5user1 and must print the same page.
        const Run encoded = runCli(dir, QStringList{"page", "web", "5%75ser1"} + period);
        QCOMPARE(plain.exitCode, 0);
        QVERIFY(plain.out.contains("http://intranet"));
        QCOMPARE(encoded.out, plain.out);
    }

    // With --out the charts are files beside the page; on the standard
    // output the page carries the very same images inside it.
    void chartsGoBesideThePageOrInsideIt()
    {
        QTemporaryDir dir;
        const QString log = test::writeFile(dir, "http.log", kHttpLog);
        QCOMPARE(runCli(dir, {"import", "http", log, "--no-resume"}).exitCode, 0);
        // The same --charts report is run twice: once with --out into its own folder "out", and
        // once printed to standard output.
        const QStringList report = {"report", "web", "--charts", "--from", "01.04.2006", "--to", "30.04.2006"};
        QDir().mkpath(dir.filePath("out"));
        const QString outFile = dir.filePath("out/report.html");
        QCOMPARE(runCli(dir, report + QStringList{"--out", outFile}).exitCode, 0);
        const QString written = QString::fromUtf8(test::readFile(outFile));
        const Run printed = runCli(dir, report);
        QCOMPARE(printed.exitCode, 0);
        // Each chart file beside the page must be an SVG that the page references by file name.
        // The printed page must not mention that name; it embeds the same bytes as a base64 data
        // URI instead.
        for (const QString name : {"chart-web-days.svg", "chart-web-users.svg"}) {
            const QByteArray svg = test::readFile(dir.filePath("out/" + name));
            QVERIFY2(svg.contains("<svg"), qPrintable(name));
            QVERIFY(written.contains("<img src=\"" + name + "\""));
            QVERIFY(!printed.out.contains(name));
            QVERIFY(printed.out.contains("<img src=\"data:image/svg+xml;base64," + QString::fromLatin1(svg.toBase64()) +
                                         "\""));
        }
        // The printed run must leave no SVG files in the working directory.
        QCOMPARE(QDir(dir.path()).entryList({"*.svg"}), QStringList());
        // Apart from the images the two pages are the same.
        QString inside = printed.out;
        // Each embedded image and each file name is replaced by "x", so any other difference
        // between the two pages fails the comparison.
        inside.replace(QRegularExpression("data:image/svg\\+xml;base64,[A-Za-z0-9+/=]+"), "x");
        QString beside = written;
        beside.replace(QRegularExpression("chart-web-(days|users)\\.svg"), "x");
        QCOMPARE(inside, beside);
    }

    // The prices and the list of sites that are not charged come from the
    // settings file the window writes, every line of the list included.
    void reportTakesItsSettingsFromTheFile()
    {
        QTemporaryDir dir;
        const QString log = test::writeFile(dir, "http.log", kHttpLog);
        QCOMPARE(runCli(dir, {"import", "http", log, "--no-resume"}).exitCode, 0);
        const QStringList period = {"--from", "01.04.2006", "--to", "30.04.2006"};
        // With no exclusions in the settings, section 3 lists both sites.
        const Run all = runCli(dir, QStringList{"report", "web", "--sections", "3"} + period);
        QCOMPARE(all.exitCode, 0);
        QVERIFY(all.out.contains("intranet") && all.out.contains("example.com"));

        // This overwrites the settings file that the import wrote. BlockSyteLines=2 makes the
        // program read BlockSyte2 as well, so example.com on the second line is excluded just like
        // intranet on the first.
        test::writeFile(dir, "kerio.ini",
                        "[setup]\nCheckWereNo=1\nBlockSyte=http://intranet;\nBlockSyteLines=2\nBlockSyte2=http://"
                        "example.com;\n");
        const Run excluded = runCli(dir, QStringList{"report", "web", "--sections", "3"} + period);
        QCOMPARE(excluded.exitCode, 0);
        QVERIFY2(!excluded.out.contains("intranet") && !excluded.out.contains("example.com"), qPrintable(excluded.out));

        // "1 ,5 " is not accepted as a number. The report is refused with exit 1 and an empty
        // standard output, and the whole standard error is compared, including the
        // native-separator path and the example price.
        test::writeFile(dir, "kerio.ini", "[setup]\nCenaInMb=1 ,5 \n");
        const Run refused = runCli(dir, QStringList{"report", "web", "--sections", "0"} + period);
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.out, QString());
        QCOMPARE(refused.err,
                 QStringLiteral(
                     "zarvum-cli: Цена входящего трафика «1 ,5 » в файле настроек «%1» (ключ CenaInMb) — не число. "
                     "Укажите цену в рублях, например 1,50.\n")
                     .arg(QDir::toNativeSeparators(dir.filePath("kerio.ini"))));
    }
};

// There is no QApplication, because these tests only start processes and open an SQLite
// connection.
QTEST_GUILESS_MAIN(TstCli)
#include "tst_Cli.moc"

/*
 * Runs the built zarvum-cli in throwaway folders and checks where it reads its settings and keeps
 * its database. It judges this from the --help text and from the files an import leaves behind.
 * runCli gives each run its own HOME and drops the XDG overrides, so the home-based paths can be
 * predicted. Expected paths in the data rows are resolved against the temporary folder or the
 * program's own folder before they are compared.
 */
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace zarvum;
using namespace zarvum::test;

namespace {

QString builtCli()
{
    return test::cliPath();
}

using Run = test::ProgramRun;

// Runs a zarvum-cli with a home folder of its own and no XDG variables.
Run runCli(const QString& program, const QString& home, const QString& workDir, const QStringList& args)
{
    // The run starts from the caller's environment so the program still finds what it needs. With
    // the XDG variables gone, the home-based locations fall back to .config and .local/share under
    // HOME, which is where the installed-tree test looks.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("HOME"), home);
    return test::runProgram(program, args, workDir, env);
}

// One well-formed HTTP line, so the import in the installed-tree test must report exactly one
// stored line.
const QByteArray kHttpLog =
    "192.168.0.15 - user1 [18/Apr/2006:12:34:56 +0400] \"GET http://intranet/news/today.html HTTP/1.1\" 200 5120 0\n";

} // namespace

// Which settings file and database zarvum-cli uses, and that --help says so.
class TstCliFiles : public QObject {
    Q_OBJECT
private slots:
    void helpNamesTheFilesInUse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("settings"); // relative to the temporary folder, or beside the built program
        QTest::addColumn<QString>("database");
        QTest::newRow("defaults of a build folder") << QStringList{} << "<bin>/kerio.ini"
                                                    << "work/zedezi.mdb";
        // Both options are taken relative to the working folder. --ini gives work/other.ini, and
        // --db gives work/../other.mdb, which cleanPath turns into other.mdb at the top of the
        // temporary folder.
        QTest::newRow("--ini and --db") << QStringList{"--ini", "other.ini", "--db", "../other.mdb"} << "work/other.ini"
                                        << "other.mdb";
    }
    void helpNamesTheFilesInUse()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, settings);
        QFETCH(QString, database);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("work")));
        const auto expected = [&](QString path) {
            path.replace("<bin>", QFileInfo(builtCli()).absolutePath());
            // Relative expectations are joined to the temporary folder and cleaned, so the '..' of
            // the --db row does not spoil the text match.
            return QDir::cleanPath(QFileInfo(path).isAbsolute() ? path : dir.filePath(path));
        };
        // The home folder is named but never created, and the last check proves that --help leaves
        // it absent.
        const Run r = runCli(builtCli(), dir.filePath("home"), dir.filePath("work"), args << "--help");
        QCOMPARE(r.exitCode, 0);
        // The label, its padding and the trailing newline are all part of the match, so a longer
        // path that merely begins with the expected one fails.
        QVERIFY2(r.out.contains("настройки:    " + expected(settings) + "\n"), qPrintable(r.out));
        QVERIFY2(r.out.contains("база данных:  " + expected(database) + "\n"), qPrintable(r.out));
        QVERIFY2(!QFileInfo::exists(dir.filePath("home")), "--help must create nothing");
    }

    // The program copied into an installed tree (bin beside share/applications)
    // keeps its files in the home folder, even where its own folder can be
    // written (root may write /usr/bin).
    void installedProgramKeepsItsFilesInTheHomeFolder()
    {
        QTemporaryDir dir;
        const QString bin = dir.filePath("usr/bin");
        QVERIFY(QDir().mkpath(bin));
        writeFile(dir, "usr/share/applications/zarvum.desktop", "[Desktop Entry]\n");
        const QString cli = bin + "/zarvum-cli";
        QVERIFY(QFile::copy(builtCli(), cli));
        QVERIFY(QDir().mkpath(dir.filePath("work")));
        const QString home = dir.filePath("home");
        const QString log = writeFile(dir, "access.log", kHttpLog);

        const Run help = runCli(cli, home, dir.filePath("work"), {"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.contains(home + "/.config/zarvum/kerio.ini"), qPrintable(help.out));
        QVERIFY2(help.out.contains(home + "/.local/share/zarvum/zedezi.mdb"), qPrintable(help.out));

        const Run import = runCli(cli, home, dir.filePath("work"), {"import", "http", log, "--no-resume"});
        QVERIFY2(import.exitCode == 0, qPrintable(import.err));
        QVERIFY(import.out.contains("Загружено строк: 1;"));
        QVERIFY(QFileInfo(home + "/.local/share/zarvum/zedezi.mdb").size() > 0);
        QVERIFY(QFileInfo(home + "/.config/zarvum/kerio.ini").size() > 0);
        // Neither build-folder default may appear: no settings file beside the copied program and
        // no database in the working folder.
        QVERIFY(!QFileInfo::exists(bin + "/kerio.ini"));
        QVERIFY(!QFileInfo::exists(dir.filePath("work/zedezi.mdb")));
    }
};

QTEST_GUILESS_MAIN(TstCliFiles)
#include "tst_CliFiles.moc"

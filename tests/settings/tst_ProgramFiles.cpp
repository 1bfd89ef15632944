/*
 * Checks how locateProgramFiles chooses where the settings file and the database live from the
 * executable's folder, and how createProgramFolder makes the folder a settings path needs. The
 * decision cases point the XDG variables and HOME at folders inside a temporary directory, build
 * the folder tree each case needs, and then compare the paths that come back. A writable folder
 * with no desktop entry keeps the files local. An installed tree or a folder that cannot be
 * written sends them to the home folders. Deciding must not create any folders.
 */
#include "common/Error.h"
#include "settings/ProgramFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace zarvum;
using namespace zarvum::test;

class TstProgramFiles : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a folder layout and whether the files are expected in the home folders rather
    // than beside the executable.
    void filesFollowTheFolderOfTheExecutable_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("inHome");
        QTest::newRow("build folder") << "build" << false;
        QTest::newRow("installed tree") << "installed" << true;
        QTest::newRow("folder that cannot be written") << "read-only" << true;
    }
    void filesFollowTheFolderOfTheExecutable()
    {
        QFETCH(QString, layout);
        QFETCH(bool, inHome);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString config = dir.filePath("xdg-config");
        const QString data = dir.filePath("xdg-data");
        // The XDG folders are named but never created, so the final check can prove that locating
        // the files made no folders.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        const QString bin = dir.filePath("prefix/bin");
        QVERIFY(QDir().mkpath(bin));
        // A desktop entry under prefix/share/applications, next to prefix/bin, is what turns this
        // case into an installed tree that uses the home folders.
        if (layout == QLatin1String("installed"))
            writeFile(dir, "prefix/share/applications/zarvum.desktop", "[Desktop Entry]\n");
        if (layout == QLatin1String("read-only")) {
            // Root ignores permission bits, so the folder could not be made unwritable and the
            // case is skipped.
            if (geteuid() == 0)
                QSKIP("root writes into any folder");
            // Leaves the owner read and execute rights but no write right, so the folder exists
            // but cannot be written.
            QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner));
        }

        const ProgramFiles files = locateProgramFiles(bin);
        // Write access is restored right after the call and before any comparison, because a
        // failed QCOMPARE returns early and QTemporaryDir could then not remove the tree.
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(files.inHomeFolder, inHome);
        if (inHome) {
            QCOMPARE(files.settingsFile, config + "/zarvum/kerio.ini");
            QCOMPARE(files.databaseFile, data + "/zarvum/zedezi.mdb");
        } else {
            QCOMPARE(files.settingsFile, bin + "/kerio.ini");
            // In a build folder the settings file sits beside the executable, while the database
            // goes in the process's current folder.
            QCOMPARE(files.databaseFile, QDir::current().filePath("zedezi.mdb"));
        }
        QVERIFY2(!QFileInfo::exists(config) && !QFileInfo::exists(data), "deciding must create nothing");
    }

    // Without XDG variables the home folder decides, as on a desktop session
    // that sets none.
    void homeFolderWithoutXdgVariables()
    {
        QTemporaryDir dir;
        const QByteArray oldHome = qgetenv("HOME");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(dir.filePath("home")));
        // The desktop entry under usr/share makes usr/bin an installed tree, so with both XDG
        // variables unset the paths fall back to HOME/.config and HOME/.local/share.
        writeFile(dir, "usr/share/applications/zarvum.desktop", "[Desktop Entry]\n");
        QVERIFY(QDir().mkpath(dir.filePath("usr/bin")));
        const ProgramFiles files = locateProgramFiles(dir.filePath("usr/bin"));
        // HOME is put back before the comparisons, since a failed comparison returns from the
        // function.
        qputenv("HOME", oldHome);
        QCOMPARE(files.settingsFile, dir.filePath("home/.config/zarvum/kerio.ini"));
        QCOMPARE(files.databaseFile, dir.filePath("home/.local/share/zarvum/zedezi.mdb"));
    }

    void createProgramFolder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("created");
        QTest::newRow("missing folders") << "a/b/zarvum/kerio.ini" << true;
        // The file sits directly in the temporary folder, which already exists, so nothing needs
        // creating and no error is expected.
        QTest::newRow("folder exists") << "kerio.ini" << true;
        // "blocker" is written as a regular file below, so the folder blocker/zarvum cannot be
        // made.
        QTest::newRow("a file in the way") << "blocker/zarvum/kerio.ini" << false;
    }
    void createProgramFolder()
    {
        QFETCH(QString, file);
        QFETCH(bool, created);
        QTemporaryDir dir;
        writeFile(dir, "blocker", "not a folder");
        const QString path = dir.filePath(file);
        // The try branch is the success path and the catch branch the failure path; each first
        // checks that the row expected that outcome. The message must name the folder that could
        // not be made, not the file.
        try {
            zarvum::createProgramFolder(path);
            QVERIFY(created);
            QVERIFY(QFileInfo(QFileInfo(path).absolutePath()).isDir());
        } catch (const Error& e) {
            QVERIFY2(!created, qPrintable(e.message()));
            QVERIFY2(e.message().contains("Не удалось создать папку") && e.message().contains("blocker/zarvum"),
                     qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TstProgramFiles)
#include "tst_ProgramFiles.moc"

/*
 * Opens the main window with its database given either as an absolute path or as a bare file name,
 * and checks that the FilesInUse label names the settings file and the database by full path. A
 * bare name is expected to resolve against the working folder that is current when the window
 * opens. The test therefore switches to dir/work around f.open() and restores the old folder right
 * after.
 */
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QLabel>
#include <QTest>

using namespace zarvum;
using namespace zarvum::test;

// The settings page names the settings file and the database the window
// uses, as full paths, so the administrator knows which files to back up.
class TstFilesInUse : public QObject {
    Q_OBJECT
private slots:
    void settingsPageNamesTheFiles_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("shown"); // below the temporary folder
        QTest::newRow("database in the home folder") << "<dir>/data/zarvum/zedezi.mdb"
                                                     << "data/zarvum/zedezi.mdb";
        QTest::newRow("database in the working folder") << "zedezi.mdb"
                                                        << "work/zedezi.mdb";
    }
    void settingsPageNamesTheFiles()
    {
        QFETCH(QString, database);
        QFETCH(QString, shown);
        WindowFixture f;
        QVERIFY(QDir().mkpath(f.dir.filePath("work")));
        const QString oldCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(f.dir.filePath("work")));
        // <dir> becomes the temporary folder, so the first row is absolute and the second stays
        // relative.
        f.databasePath = database.replace("<dir>", f.dir.path());
        // Makes the database's folder exist before the window opens.
        QVERIFY(QDir().mkpath(QFileInfo(f.dir.filePath(shown)).absolutePath()));
        std::unique_ptr<MainWindow> window = f.open();
        // Restored at once, so the folder switch covers only the window's opening.
        QDir::setCurrent(oldCurrent);

        const QString text = control<QLabel>(window.get(), "FilesInUse")->text();
        QVERIFY2(text.contains("Файл настроек: " + f.iniPath), qPrintable(text));
        // The expected path is the temporary folder joined with the shown column, for both the
        // absolute and the relative row.
        QVERIFY2(text.contains("База данных: " + f.dir.filePath(shown)), qPrintable(text));
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join("\n")));
    }
};

QTEST_MAIN(TstFilesInUse)
#include "tst_FilesInUse.moc"

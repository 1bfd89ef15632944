#include "app/TForm1.h"
#include "app/UserDialogs.h"
#include "common/ProgramLocale.h"
#include "settings/IniFile.h"
#include "store/Database.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarvum"));
    zarvum::useProgramLocale();
    // The program speaks Russian only: Qt's own texts (the calendar, the file
    // dialog, the context menus of text fields) follow it when Qt's
    // translation is installed.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    // The settings file lives beside the program. Its Database key names the
    // log database: a file in the folder the program is started from
    // (zedezi.mdb unless it says otherwise) or a PostgreSQL server.
    const QString iniPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kerio.ini"));
    const QString databasePath =
        zarvum::Database::locationFromSetting(zarvum::ReadIniString(iniPath, QStringLiteral("setup"), QStringLiteral("Database")));

    zarvum::MessageBoxDialogs dialogs;
    zarvum::TForm1 window(iniPath, databasePath, &dialogs);
    dialogs.setParent(&window);
    window.show();
    return app.exec();
}

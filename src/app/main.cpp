#include "app/TForm1.h"
#include "app/UserDialogs.h"
#include "common/ProgramLocale.h"
#include "settings/DatabaseLocation.h"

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

    // The settings file lives beside the program; it names the log database
    // (key Database), else that is zedezi.mdb in the folder the program is
    // started from.
    const QString iniPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kerio.ini"));
    const QString databasePath = zarvum::databaseLocation(iniPath);

    zarvum::MessageBoxDialogs dialogs;
    zarvum::TForm1 window(iniPath, databasePath, &dialogs);
    dialogs.setParent(&window);
    window.show();
    return app.exec();
}

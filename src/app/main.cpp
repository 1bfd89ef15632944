#include "app/MainWindow.h"
#include "app/UserDialogs.h"
#include "common/Error.h"
#include "common/ProgramLocale.h"
#include "settings/ProgramFiles.h"
#include "settings/DatabaseLocation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarvum"));
    QApplication::setApplicationVersion(QStringLiteral(ZARVUM_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zarvum"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("zarvum")));
    zarvum::useProgramLocale();
    // The program speaks Russian only: Qt's own texts (the calendar, the file
    // dialog, the context menus of text fields, the help below) follow it
    // when Qt's translation is installed.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Загрузка и анализ логов WinRoute и почтового сервера."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Closes the window as the user would (settings are saved) once it has
    // been shown: lets a script check an installation without a user.
    const QCommandLineOption closeAfter(QStringLiteral("close-after"),
                                        QStringLiteral("Закрыть окно через заданное число миллисекунд."),
                                        QStringLiteral("мс"));
    parser.addOption(closeAfter);
    parser.process(app);
    int closeDelay = -1;
    if (parser.isSet(closeAfter)) {
        bool ok = false;
        closeDelay = parser.value(closeAfter).toInt(&ok);
        if (!ok || closeDelay < 0) {
            std::fprintf(stderr, "%s\n",
                         qPrintable(
                             QStringLiteral("zarvum: неверное значение --close-after «%1»: нужно число миллисекунд")
                                 .arg(parser.value(closeAfter))));
            return 2;
        }
    }

    const zarvum::ProgramFiles files = zarvum::locateProgramFiles(QCoreApplication::applicationDirPath());
    zarvum::MessageBoxDialogs dialogs;
    if (files.inHomeFolder) {
        // The window opens all the same; its first write then names the file.
        try {
            zarvum::createProgramFolder(files.settingsFile);
            zarvum::createProgramFolder(files.databaseFile);
        } catch (const zarvum::Error& e) {
            dialogs.error(e.message());
        }
    }

    // The settings file may name another database (key Database).
    const QString databasePath = zarvum::databaseLocation(files.settingsFile, files.databaseFile);
    zarvum::MainWindow window(files.settingsFile, databasePath, &dialogs);
    dialogs.setParent(&window);
    window.show();
    if (closeDelay >= 0)
        QTimer::singleShot(closeDelay, &window, &QWidget::close);
    return app.exec();
}

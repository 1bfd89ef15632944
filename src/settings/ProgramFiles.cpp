/*
 * Decides where the settings file and the default database of a run live. isInstalled classifies
 * the executable's folder, and locateProgramFiles builds absolute paths from that without touching
 * the disk. createProgramFolder later makes the folder that a chosen path needs.
 */
#include "settings/ProgramFiles.h"

#include "common/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zarvum {

namespace {

const QString kSettingsName = QStringLiteral("kerio.ini");
const QString kDatabaseName = QStringLiteral("zedezi.mdb");
const QString kFolderName = QStringLiteral("zarvum");

// An unwritable folder counts as installed at once. A writable one counts only when the desktop
// entry sits at ../share/applications beside it, as under a prefix's bin folder.
bool isInstalled(const QString& executableDir)
{
    const QFileInfo dir(executableDir);
    if (!dir.isWritable())
        return true;
    return QFileInfo::exists(QDir(executableDir).filePath(QStringLiteral("../share/applications/zarvum.desktop")));
}

} // namespace

ProgramFiles locateProgramFiles(const QString& executableDir)
{
    ProgramFiles files;
    if (isInstalled(executableDir)) {
        const QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        const QDir data(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        files.settingsFile = config.filePath(kFolderName + QLatin1Char('/') + kSettingsName);
        files.databaseFile = data.filePath(kFolderName + QLatin1Char('/') + kDatabaseName);
        // On the portable branch inHomeFolder keeps the struct's default of false.
        files.inHomeFolder = true;
    } else {
        files.settingsFile = QDir(executableDir).absoluteFilePath(kSettingsName);
        files.databaseFile = QDir::current().absoluteFilePath(kDatabaseName);
    }
    return files;
}

void createProgramFolder(const QString& filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Не удалось создать папку «%1»").arg(QDir::toNativeSeparators(folder)));
}

} // namespace zarvum

/*
 * Maps the settings file's Database key to a database path, falling back to the given default or
 * to the working folder.
 */
#include "settings/DatabaseLocation.h"

#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace zarvum {

QString databaseLocation(const QString& iniPath, const QString& defaultDatabase)
{
    const QString named = Settings(iniPath).databaseName();
    if (named.isEmpty() && !defaultDatabase.isEmpty())
        return defaultDatabase;
    if (named.isEmpty())
        return QDir::current().filePath(QStringLiteral("zedezi.mdb"));
    if (named.contains(QStringLiteral("://")))
        return named; // a server's address, not a file
    // Relative names resolve against the settings file's folder: data/z.mdb beside
    // /etc/z/kerio.ini gives /etc/z/data/z.mdb.
    return QDir::cleanPath(QFileInfo(iniPath).absoluteDir().filePath(named));
}

} // namespace zarvum

#pragma once

#include <QString>

namespace zarvum {

// The log database a settings file belongs to: the key Database of section
// setup. A relative name is taken from the folder of the settings file, so the
// window and zarvum-cli started from any folder use the same database; without
// the key it is defaultDatabase, or zedezi.mdb in the working folder when
// that is empty.
QString databaseLocation(const QString& iniPath, const QString& defaultDatabase = QString());

} // namespace zarvum

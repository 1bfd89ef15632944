#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace zarvum {

// Settings access, one call per value, nothing cached: each read opens the
// file anew and each write reaches the file before it returns.
//
// Sections and keys match without regard to letter case ("setup" and "Setup"
// are one section). A missing file, section or key reads as the empty string;
// a value reads back cut to 2047 characters. The value is the whole text after
// the first "=" of its line, leading blanks included. Files are written as UTF-8; a file
// that is not valid UTF-8 (an old one) is read as Windows-1251.
QString ReadIniString(const QString& filePath, const QString& section, const QString& key);

// Creates the file, section and key as needed; an empty value keeps its
// "key=" line. A value is one line: of a multi-line value only the first line
// is stored (the only part a read could give back). The file is replaced as a
// whole (a new file renamed over the old one), so it is never left half
// written. Throws Error(unwritableSettingsText(path)) when the file cannot be
// written (a read-only folder, a full disk: every write, the flush and the close
// are checked before the new file replaces the old one); the old file then
// stays as it was.
void WriteIniString(const QString& filePath, const QString& section, const QString& key, const QString& value);

// Several keys of one section in one replacement of the file: either all of
// them are written or none (same rules and errors as WriteIniString).
void WriteIniStrings(const QString& filePath, const QString& section, const QList<std::pair<QString, QString>>& values);

// A string value of the Windows registry; the empty string where there is no
// registry, no such key or no such value. Root names: HKEY_CLASSES_ROOT,
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG
// (exact); any other name reads from HKEY_CURRENT_USER.
QString ReadRegistryString(const QString& root, const QString& keyPath, const QString& valueName);

} // namespace zarvum

#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace zarvum::test {

// Writes bytes to dir/name (creating folders) and returns the full path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace zarvum::test

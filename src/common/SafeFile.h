#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace zarvum {

// Replaces the file at path with bytes so that it is either the old file or
// the whole new one, never a mix or an empty file: the bytes go to a temporary
// file beside it, every write, the flush to the disk and the close are checked,
// and only then is the temporary file renamed over the old one. A path that
// names something other than a regular file or nothing (a device such as
// /dev/stdout) is written in place, checked the same way.
//
// Returns the empty text on success, else the reason (the system's message,
// for example "No space left on device"); the old file is then untouched and
// no temporary file is left behind.
QString writeFileSafely(const QString& path, const QByteArray& bytes);

// A test seam: while set, a write to a path for which it returns a non-empty
// text fails with that text after the temporary file has been written in
// part, as a full disk would make it fail.
void setSafeWriteFaultForTesting(std::function<QString(const QString& path)> fault);

} // namespace zarvum

#pragma once

#include <QByteArray>
#include <QFile>

#include <cstring>

namespace zarvum::bench {

// kB of a line of /proc/self/status ("VmRSS:", "VmHWM:"); 0 where there is none.
inline qint64 procStatusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.readAll();
    const qsizetype at = text.indexOf(field);
    if (at < 0)
        return 0;
    return text.mid(at + qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
}

} // namespace zarvum::bench

#pragma once

#include "import/LineFields.h"

#include <QByteArrayView>

namespace zarvum {

// What the import does with a line once it has looked at it.
enum class LineVerdict {
    Store,      // a log line: one row
    PassOver,   // a line the log writes for other purposes: ignored silently
    NotLogLine, // skipped and counted (empty, another format, a date that does not convert)
};

// One line of the WinRoute HTTP log taken apart. Every view points into the
// line it was parsed from.
struct WebRecord {
    QByteArrayView dateTime; // D: 18/Apr/2006:12:34:56, the zone offset left out
    LogDateTime when;
    QByteArrayView client;
    QByteArrayView user;
    QByteArrayView url; // the request address exactly as written
    QByteArrayView site;
    qint64 size = 0;
};

// The date-time text D of a line (the head of the grammar), without reading
// the rest. False when the line has none that converts.
bool webLineDateTime(QByteArrayView line, QByteArrayView& dateTime, LogDateTime& when);

// The line grammar:
//   [event time] client - user [dd/Mon/yyyy:hh:mm:ss +zzzz] "METHOD address PROTOCOL" status size [+N]
// The bracketed event time in front is optional. The tail "status size [+N]"
// is read from the right end, and the request is everything between its
// opening quote and the last quote of the line, so quotes and numbers inside
// the address never move the size. The request is split at its blanks, so
// any method and protocol text leave the address exact.
LineVerdict parseWebLine(QByteArrayView line, WebRecord& record);

// The site of a request address: up to, not including, the first "/" after
// the "//" of the scheme; the whole address when there is no such "/"; an
// address without a scheme (the host:port of CONNECT) up to its first "/".
// A blank or control character after the scheme ends the site as well.
QByteArrayView urlSite(QByteArrayView url);

} // namespace zarvum

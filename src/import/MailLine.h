#pragma once

#include "import/HttpLine.h"
#include "import/LineFields.h"

#include <QByteArrayView>

namespace zarvum {

// One line of the mail server log taken apart. Every view points into the line.
struct MailRecord {
    int direction = 0;       // 1 for "POP3:" (incoming), 2 for "SMTP:" (outgoing)
    QByteArrayView dateTime; // D: 18/Apr/2006 12:34:56
    LogDateTime when;
    QByteArrayView sender;
    QByteArrayView recipient;
    qint64 size = 0;     // 0 when the line has no comma after its size
    QByteArrayView host; // the sending host of an "SMTP:" line; empty for "POP3:"
};

// The date-time text D (bytes 2 to 21, trimmed) when it converts.
bool mailLineDateTime(QByteArrayView line, QByteArrayView& dateTime, LogDateTime& when);

// The positional grammar of the mail log:
//   [dd/Mon/yyyy hh:mm:ss] MARK: label:  <sender>, label <recipient>, label: size, label: host
// The marker at bytes 24 to 28 decides: "POP3:" and "SMTP:" lines are read,
// every other line is passed over, as is a line without a sender or recipient
// or with "NULL" for either. A line that would be stored but whose date does
// not convert, or whose size is not a number, is not a log line.
LineVerdict parseMailLine(QByteArrayView line, MailRecord& record);

} // namespace zarvum

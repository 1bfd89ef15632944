#pragma once

#include "import/WebLine.h"
#include "import/LineFields.h"

#include <QByteArrayView>
#include <QVarLengthArray>

namespace zarvum {

// Why a mail line that is not stored was passed over, so that an import can
// say what a log held besides messages.
enum class MailPassOver {
    Delivery,     // "Sent:": the delivery of a message already counted at reception
    OtherService, // DSN and List messages, and services that carry no mail traffic
    NoAddress,    // no sender or recipient, or "NULL" or empty for either
    OtherLine,    // any other marker, an empty line
};

// One line of the mail server log taken apart. Every view points into the line.
struct MailRecord {
    int direction = 0;       // 1: incoming (POP3), 2: outgoing (SMTP, webmail)
    QByteArrayView dateTime; // D: 18/Apr/2006 12:34:56
    LogDateTime when;
    QByteArrayView sender;
    // One row is stored for each; the old form names one, a reception line may
    // name several.
    QVarLengthArray<QByteArrayView, 4> recipients;
    qint64 size = 0;     // 0 when the line gives no size
    QByteArrayView host; // the sending host of outgoing mail; empty for incoming
    // Why the line was passed over, when the verdict is PassOver.
    MailPassOver passOver = MailPassOver::OtherLine;
};

// The date-time text D (bytes 2 to 21, trimmed) when it converts.
bool mailLineDateTime(QByteArrayView line, QByteArrayView& dateTime, LogDateTime& when);

// Both forms the mail server writes, chosen line by line by the marker at
// bytes 24 to 28:
//
//   [dd/Mon/yyyy hh:mm:ss] SMTP: from: <sender>, to: <recipient>, size: n, client-host: host
//   [dd/Mon/yyyy hh:mm:ss] Recv: Queue-ID: id, Service: SMTP, From: <a>, To: <b>, <c>, Size: n, Sender-Host: host, ...
//   [dd/Mon/yyyy hh:mm:ss] Sent: Queue-ID: id, Recipient: <b>, Result: delivered, ...
//
// "POP3:" and "SMTP:" lines take the first two fields as sender and recipient
// whatever their labels say; every other value, and every value of a "Recv:"
// line, is found by its label (any letter case). An address is the whole text
// between its angle brackets, quoted parts included, so no address can forge
// another field. A "Recv:" line of service POP3 is incoming mail, SMTP and
// HTTP (webmail) are outgoing; other services and "Sent:" lines are passed
// over, so a message counts once. A line whose fields cannot be told apart
// for certain (an unclosed bracket or quote, text after a closing bracket, a
// label given twice), whose date does not convert or whose size is not a
// number is not a log line.
LineVerdict parseMailLine(QByteArrayView line, MailRecord& record);

} // namespace zarvum

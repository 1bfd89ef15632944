#include "import/MailLine.h"

namespace zarvum {

bool mailLineDateTime(QByteArrayView line, QByteArrayView& dateTime, LogDateTime& when)
{
    const QByteArrayView d = trimmedField(fieldAt(line, 1, 20));
    if (!parseLogDateTime(d, when))
        return false;
    dateTime = d;
    return true;
}

LineVerdict parseMailLine(QByteArrayView line, MailRecord& record)
{
    const QByteArrayView marker = trimmedField(fieldAt(line, 23, 5));
    if (marker == QByteArrayView("POP3:"))
        record.direction = 1;
    else if (marker == QByteArrayView("SMTP:"))
        record.direction = 2;
    else
        return LineVerdict::PassOver;

    // The fields are cut at commas; the labels in front of each value and the
    // bracket just before its comma are counted, not examined.
    QByteArrayView r = line;
    qsizetype comma = r.indexOf(',');
    if (comma < 0)
        return LineVerdict::PassOver;
    record.sender = trimmedField(fieldAt(r, 36, comma - 37));
    r = r.sliced(comma + 1);

    comma = r.indexOf(',');
    if (comma < 0)
        return LineVerdict::PassOver;
    record.recipient = trimmedField(fieldAt(r, 6, comma - 7));
    r = r.sliced(comma + 1);

    const QByteArrayView null("NULL");
    if (record.sender.isEmpty() || record.recipient.isEmpty() || record.sender == null || record.recipient == null)
        return LineVerdict::PassOver;

    if (!mailLineDateTime(line, record.dateTime, record.when))
        return LineVerdict::NotLogLine;

    // A size with no comma after it is empty, and an empty size stores 0: the
    // message is still counted, only its bytes are unknown.
    comma = r.indexOf(',');
    record.size = 0;
    if (comma >= 0) {
        const QByteArrayView size = trimmedField(fieldAt(r, 7, comma - 7));
        if (!size.isEmpty() && !parseCount(size, record.size))
            return LineVerdict::NotLogLine;
    }

    record.host = {};
    if (record.direction == 2 && comma >= 0) {
        // The host is a 20-byte field from byte 15 after the size's comma; it
        // ends early at a comma, where further fields of newer servers begin.
        QByteArrayView host = fieldAt(r.sliced(comma + 1), 14, 20);
        const qsizetype next = host.indexOf(',');
        if (next >= 0)
            host = host.first(next);
        record.host = trimmedField(host);
    }
    return LineVerdict::Store;
}

} // namespace zarvum

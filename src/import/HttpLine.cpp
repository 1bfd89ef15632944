#include "import/HttpLine.h"

namespace zarvum {

namespace {

struct Head {
    QByteArrayView client;
    QByteArrayView user;
    QByteArrayView dateTime;
    LogDateTime when;
    QByteArrayView rest; // what follows the "]" of the time stamp
};

// Client, user and date-time; false when the line is not shaped like a log line.
bool parseHead(QByteArrayView r, Head& head)
{
    // An optional "[dd/Mon/yyyy hh:mm:ss] " event time in front of the client.
    if (!r.isEmpty() && r[0] == '[') {
        const qsizetype close = r.indexOf(']');
        if (close < 0)
            return false;
        r = r.sliced(close + 1);
    }
    // The client ends at the "-" of the empty ident field. A "-" inside a host
    // name (pc-12) does not end it: the field's "-" follows a blank.
    qsizetype dash = -1;
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (r[i] == '-' && (i == 0 || isBlank(r[i - 1]))) {
            dash = i;
            break;
        }
    }
    if (dash < 0)
        dash = r.indexOf('-');
    if (dash >= 0) {
        head.client = trimmedField(r.first(dash));
        r = r.sliced(dash + 1);
    } else {
        head.client = {};
    }
    const qsizetype open = r.indexOf('[');
    if (open < 0)
        return false;
    head.user = trimmedField(r.first(open));
    r = r.sliced(open + 1);
    const qsizetype close = r.indexOf(']');
    if (close < 0)
        return false;
    // "18/Apr/2006:12:34:56 +0400": the time-zone offset is not part of D.
    QByteArrayView stamp = trimmedField(r.first(close));
    for (qsizetype i = 0; i < stamp.size(); ++i) {
        if (isBlank(stamp[i])) {
            stamp = stamp.first(i);
            break;
        }
    }
    if (!parseLogDateTime(stamp, head.when))
        return false;
    head.dateTime = stamp;
    head.rest = r.sliced(close + 1);
    return true;
}

// The next blank-separated word of r from pos on; pos moves past it.
QByteArrayView nextWord(QByteArrayView r, qsizetype& pos)
{
    while (pos < r.size() && isBlank(r[pos]))
        ++pos;
    const qsizetype begin = pos;
    while (pos < r.size() && !isBlank(r[pos]))
        ++pos;
    return r.sliced(begin, pos - begin);
}

} // namespace

bool httpLineDateTime(QByteArrayView line, QByteArrayView& dateTime, LogDateTime& when)
{
    Head head;
    if (!parseHead(line, head))
        return false;
    dateTime = head.dateTime;
    when = head.when;
    return true;
}

QByteArrayView httpSite(QByteArrayView url)
{
    const qsizetype scheme = url.indexOf("://");
    const qsizetype from = scheme >= 0 ? scheme + 3 : 0;
    const qsizetype slash = url.indexOf('/', from);
    if (slash < 0 || (scheme < 0 && slash == 0))
        return url;
    return url.first(slash);
}

LineVerdict parseHttpLine(QByteArrayView line, HttpRecord& record)
{
    Head head;
    if (!parseHead(line, head))
        return LineVerdict::NotLogLine;

    // The request is the text between the double quotes; its closing quote is
    // the first one followed by a blank or the line end, so a stray quote inside
    // the address does not cut it short.
    QByteArrayView r = head.rest;
    const qsizetype open = r.indexOf('"');
    if (open < 0)
        return LineVerdict::NotLogLine;
    r = r.sliced(open + 1);
    qsizetype close = -1;
    for (qsizetype i = r.indexOf('"'); i >= 0; i = r.indexOf('"', i + 1)) {
        if (i + 1 == r.size() || isBlank(r[i + 1])) {
            close = i;
            break;
        }
    }
    if (close < 0)
        return LineVerdict::NotLogLine;
    const QByteArrayView request = trimmedField(r.first(close));
    const QByteArrayView after = r.sliced(close + 1);

    // METHOD address PROTOCOL: the address is what lies between the first and
    // the last blank; with only two words it is the second.
    qsizetype firstBlank = -1;
    for (qsizetype i = 0; i < request.size(); ++i) {
        if (isBlank(request[i])) {
            firstBlank = i;
            break;
        }
    }
    if (firstBlank < 0)
        return LineVerdict::NotLogLine;
    QByteArrayView target = trimmedField(request.sliced(firstBlank));
    for (qsizetype i = target.size() - 1; i > 0; --i) {
        if (isBlank(target[i])) {
            target = trimmedField(target.first(i));
            break;
        }
    }
    if (target.isEmpty())
        return LineVerdict::NotLogLine;

    qsizetype pos = 0;
    const QByteArrayView status = nextWord(after, pos);
    const QByteArrayView size = nextWord(after, pos);
    qint64 statusCode = 0;
    if (!parseCount(status, statusCode) || !parseCount(size, record.size))
        return LineVerdict::NotLogLine;

    record.dateTime = head.dateTime;
    record.when = head.when;
    record.client = head.client;
    record.user = head.user;
    record.url = target;
    record.site = httpSite(target);
    return LineVerdict::Store;
}

} // namespace zarvum

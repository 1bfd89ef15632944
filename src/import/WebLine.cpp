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
    qsizetype end = slash < 0 || (scheme < 0 && slash == 0) ? url.size() : slash;
    // A host name holds no blank or control character: one ends the site
    // there, so an address cannot make a second site that only looks like the
    // first.
    for (qsizetype i = from; i < end; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c <= 32 || c == 0x7f)
            end = i;
    }
    return url.first(end);
}

LineVerdict parseHttpLine(QByteArrayView line, HttpRecord& record)
{
    Head head;
    if (!parseHead(line, head))
        return LineVerdict::NotLogLine;

    // The tail "status size [+N]" is read from the right end of the line: its
    // fields are digits and never hold a quote, so the last quote of the line
    // closes the request whatever quotes and numbers the address holds.
    QByteArrayView r = head.rest;
    const qsizetype open = r.indexOf('"');
    const qsizetype close = r.lastIndexOf('"');
    if (open < 0 || close <= open)
        return LineVerdict::NotLogLine;
    const QByteArrayView request = trimmedField(r.sliced(open + 1, close - open - 1));
    const QByteArrayView after = r.sliced(close + 1);
    if (!after.isEmpty() && !isBlank(after[0]))
        return LineVerdict::NotLogLine;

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
    const QByteArrayView extra = nextWord(after, pos);
    qint64 number = 0;
    if (!parseCount(status, number) || !parseCount(size, record.size) ||
        (!extra.isEmpty() && !parseCount(extra.startsWith('+') ? extra.sliced(1) : extra, number)) ||
        !nextWord(after, pos).isEmpty())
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

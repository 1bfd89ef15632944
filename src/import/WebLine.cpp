#include "import/WebLine.h"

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

bool webLineDateTime(QByteArrayView line, QByteArrayView& dateTime, LogDateTime& when)
{
    Head head;
    if (!parseHead(line, head))
        return false;
    dateTime = head.dateTime;
    when = head.when;
    return true;
}

QByteArrayView urlSite(QByteArrayView url)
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

namespace {

// The request between the first quote after the time stamp and the last quote
// of the line, and what follows it. The tail "status size [+N]" is read from
// the right end of the line: its fields are digits and never hold a quote, so
// the last quote closes the request whatever quotes and numbers the address
// holds. False when there is no such request or a word sticks to its quote.
bool splitRequest(QByteArrayView rest, QByteArrayView& request, QByteArrayView& after)
{
    const qsizetype open = rest.indexOf('"');
    const qsizetype close = rest.lastIndexOf('"');
    if (open < 0 || close <= open)
        return false;
    request = trimmedField(rest.sliced(open + 1, close - open - 1));
    after = rest.sliced(close + 1);
    return after.isEmpty() || isBlank(after[0]);
}

// METHOD address PROTOCOL: the address is what lies between the first and
// the last blank; with only two words it is the second. Empty when the
// request has no address.
QByteArrayView requestAddress(QByteArrayView request)
{
    qsizetype firstBlank = -1;
    for (qsizetype i = 0; i < request.size(); ++i) {
        if (isBlank(request[i])) {
            firstBlank = i;
            break;
        }
    }
    if (firstBlank < 0)
        return {};
    QByteArrayView target = trimmedField(request.sliced(firstBlank));
    for (qsizetype i = target.size() - 1; i > 0; --i) {
        if (isBlank(target[i])) {
            target = trimmedField(target.first(i));
            break;
        }
    }
    return target;
}

// "status size [+N]" and nothing more; the size is the one value kept.
bool parseTail(QByteArrayView after, qint64& size)
{
    qsizetype pos = 0;
    const QByteArrayView status = nextWord(after, pos);
    const QByteArrayView sizeWord = nextWord(after, pos);
    const QByteArrayView extra = nextWord(after, pos);
    qint64 number = 0;
    return parseCount(status, number) && parseCount(sizeWord, size) &&
           (extra.isEmpty() || parseCount(extra.startsWith('+') ? extra.sliced(1) : extra, number)) &&
           nextWord(after, pos).isEmpty();
}

} // namespace

LineVerdict parseWebLine(QByteArrayView line, WebRecord& record)
{
    Head head;
    if (!parseHead(line, head))
        return LineVerdict::NotLogLine;
    QByteArrayView request, after;
    if (!splitRequest(head.rest, request, after))
        return LineVerdict::NotLogLine;
    const QByteArrayView target = requestAddress(request);
    if (target.isEmpty() || !parseTail(after, record.size))
        return LineVerdict::NotLogLine;

    record.dateTime = head.dateTime;
    record.when = head.when;
    record.client = head.client;
    record.user = head.user;
    record.url = target;
    record.site = urlSite(target);
    return LineVerdict::Store;
}

} // namespace zarvum

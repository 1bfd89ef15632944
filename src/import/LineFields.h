#pragma once

#include <QByteArrayView>
#include <QDate>

namespace zarvum {

// Byte-level helpers shared by the two log grammars. Positions count bytes of
// the raw line, whatever its encoding, so that a Windows-1251 user name and its
// UTF-8 spelling leave every later field where it was.

// Drops bytes 0 to 32 from both ends.
inline QByteArrayView trimmedField(QByteArrayView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && static_cast<unsigned char>(v[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(v[e - 1]) <= 32)
        --e;
    return v.sliced(b, e - b);
}

// length bytes from pos (0-based), clamped to the line: a field that would
// start past the end, or a negative length, is empty.
inline QByteArrayView fieldAt(QByteArrayView v, qsizetype pos, qsizetype length)
{
    if (pos < 0 || pos >= v.size() || length <= 0)
        return {};
    return v.sliced(pos, qMin(length, v.size() - pos));
}

inline bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// A non-negative decimal whole number of 1 to 18 digits (so it always fits in
// 64 bits); false for anything else.
inline bool parseCount(QByteArrayView v, qint64& out)
{
    if (v.isEmpty() || v.size() > 18)
        return false;
    qint64 n = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    out = n;
    return true;
}

// The date-time text of a log line: "18/Apr/2006:12:34:56" in the HTTP log,
// "18/Apr/2006 12:34:56" in the mail log.
struct LogDateTime {
    int day = 0;
    int month = 0;
    int year = 0;
    qint64 key = 0; // yyyymmddhhmmss: orders date-times as time goes on

    QDate date() const { return QDate(year, month, day); }
};

// Reads the 20-byte form dd/Mon/yyyy[: ]hh:mm:ss with an English month
// abbreviation. False when the text has another form or names no real date or
// time of day.
inline bool parseLogDateTime(QByteArrayView t, LogDateTime& out)
{
    if (t.size() != 20 || t[2] != '/' || t[6] != '/' || (t[11] != ':' && t[11] != ' ') || t[14] != ':' || t[17] != ':')
        return false;
    auto digits = [&](qsizetype pos, qsizetype n, int& value) {
        int v = 0;
        for (qsizetype i = pos; i < pos + n; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            v = v * 10 + (t[i] - '0');
        }
        value = v;
        return true;
    };
    static constexpr char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    int month = 0;
    for (int m = 0; m < 12; ++m) {
        if (t[3] == kMonths[3 * m] && t[4] == kMonths[3 * m + 1] && t[5] == kMonths[3 * m + 2]) {
            month = m + 1;
            break;
        }
    }
    int day, year, hour, minute, second;
    if (month == 0 || !digits(0, 2, day) || !digits(7, 4, year) || !digits(12, 2, hour) || !digits(15, 2, minute) ||
        !digits(18, 2, second))
        return false;
    if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 60)
        return false;
    out.day = day;
    out.month = month;
    out.year = year;
    out.key = ((((qint64(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
    return true;
}

} // namespace zarvum

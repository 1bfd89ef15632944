#pragma once

#include <QDate>

namespace zarvum {

// The Unix time of the midnight that begins a date (UTC, no time zone): the
// value of column UDatka. 18.04.2006 gives 1145318400.
inline qint64 dayStamp(QDate date)
{
    static const QDate epoch(1970, 1, 1);
    return epoch.daysTo(date) * 86400;
}

} // namespace zarvum

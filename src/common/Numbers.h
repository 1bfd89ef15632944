#pragma once

#include <QString>

namespace zarvum {

// A count as messages show it: digits in groups of three, Russian style
// («1 000 000»). The groups are joined by a no-break space, so that a message
// box or a terminal never wraps a number across two lines; whatever the
// user's locale, every message of the window and the command line writes a
// number the same way.
QString groupedNumber(qint64 n);

} // namespace zarvum

#pragma once

#include <QLocale>

namespace zarvum {

// Numbers and dates follow the user's locale. A machine with no locale at all
// (the C locale of a bare server or a cron job) gets Russian, the language of
// the whole interface, rather than English month names in a Russian page.
inline void useProgramLocale()
{
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

} // namespace zarvum

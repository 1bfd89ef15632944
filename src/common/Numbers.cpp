#include "common/Numbers.h"

#include <QLocale>

namespace zarvum {

QString groupedNumber(qint64 n)
{
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    QString text = russian.toString(n);
    // Whatever separator the locale data of this Qt names, a message uses
    // the no-break space.
    text.replace(russian.groupSeparator(), QString(QChar(0x00A0)));
    return text;
}

} // namespace zarvum

#pragma once

#include <QByteArrayView>
#include <QString>

namespace zarvum {

// Old WinRoute and MailServer installations write their logs (and old settings
// files are written) in Windows-1251; newer ones in UTF-8. A line is decoded as
// UTF-8 when its bytes are valid UTF-8, otherwise as Windows-1251, which maps
// every byte to a character, so no input is ever lost or replaced.
bool isValidUtf8(QByteArrayView bytes);
QString decodeWindows1251(QByteArrayView bytes);
QString decodeLogText(QByteArrayView bytes);

// The Unicode case fold of UTF-8 text (QString::toCaseFolded), as UTF-8:
// the one spelling under which texts that differ only in letter case are
// equal. Appended to out, which is cleared first.
void foldCase(QByteArrayView utf8, QByteArray& out);

} // namespace zarvum

#pragma once

#include <QLocale>
#include <QString>

namespace zarvum {

// Number and name texts shared by every report page. Sizes are whole bytes; a
// megabyte is 1048576 bytes. Decimal separators come from the locale the page
// is written in.

// Sums of sizes and of costs: 64-bit values of any number of rows add up
// without overflow.
__extension__ typedef __int128 WideSum;

// The decimal text of a whole number ("-12", "18446744073709551616").
QString wideText(WideSum value);

// "%12.4f" of the size in megabytes: right-aligned to 12 characters, four
// decimals ("      1,0000" for 1048576 bytes in a comma locale), computed
// exactly for any size, a half rounded up.
QString formatMegabytes(WideSum bytes, const QLocale& locale);

// The cost of a size at a price in roubles per megabyte, "%6.3f" (" 1,500"
// for 1048576 bytes at 1,50).
QString formatCost(WideSum bytes, double pricePerMegabyte, const QLocale& locale);

// The cost a cost text shows, in whole thousandths of a rouble, whatever
// separator the locale gave it. Totals add these, so that a total is exactly
// the sum of the shown costs.
WideSum costThousandths(const QString& costText);

// Cost totals of the summary pages, from thousandths of a rouble: no trailing
// zeros and no trailing separator ("0", "12,345", "13,5").
QString formatGeneral(WideSum thousandths, const QLocale& locale);

// Cost totals of the detail pages, from thousandths of a rouble: "%9.2f",
// rounded half away from zero ("     0,58" for 0,575).
QString formatTotalCost(WideSum thousandths, const QLocale& locale);

// Reads the text of a price field (roubles per megabyte). The comma of the
// field's mask and the point are both decimal separators, whatever the
// locale; blanks around the number are skipped; a separator alone (the
// untouched field "  ,  ") is 0. Anything else that is not a number throws
// Error(notANumberText(text, what, where)).
double parsePrice(const QString& text, const QString& what = QStringLiteral("Цена"), const QString& where = QString());
// "Цена входящего трафика" or "Цена исходящего трафика".
QString priceCaption(bool in);

// Reads a size given as text; throws Error(notAnIntegerText(text, "Размер",
// "в базе данных")) for a text that is not a whole number.
qint64 parseSize(const QString& text);

// The Russian month name for row labels (1 "Январь" ... 12 "Декабрь"), the
// empty text outside 1..12.
QString monthNameRu(int month);

// The month part of a raw log time stamp ("Jan/" ... "Dec/"); followed by the
// four-digit year it is the month pattern that month links carry. The empty
// text outside 1..12.
QString monthLogPattern(int month);

} // namespace zarvum

#pragma once

#include <QLocale>
#include <QString>

namespace zarvum {

// Number and name texts shared by every report page. Sizes are whole bytes
// (64-bit); a megabyte is 1048576 bytes. Decimal separators come from the
// locale the page is written in.

// "%12.4f" of the size in megabytes: right-aligned to 12 characters, four
// decimals ("      1,0000" for 1048576 bytes in a comma locale).
QString formatMegabytes(qint64 bytes, const QLocale& locale);

// The cost of a size at a price in roubles per megabyte, "%6.3f" (" 1,500"
// for 1048576 bytes at 1,50).
QString formatCost(qint64 bytes, double pricePerMegabyte, const QLocale& locale);

// The number a cost text shows (its rounding included), whatever separator
// the locale gave it. Totals of costs add these so that they equal the sum of
// the shown costs.
double costValue(const QString& costText);

// Cost totals of the summary pages: fixed notation rounded to 15 significant
// digits, trailing zeros and a trailing separator dropped ("0", "12,345").
QString formatGeneral(double value, const QLocale& locale);

// Cost totals of the detail pages: "%9.2f".
QString formatTotalCost(double value, const QLocale& locale);

// Reads the text of a price field (roubles per megabyte). The comma of the
// field's mask and the point are both decimal separators, whatever the
// locale; blanks around the number are skipped; a separator alone (the
// untouched field "  ,  ") is 0. Anything else that is not a number throws
// Error "'<text>' is not a valid floating point value".
double parsePrice(const QString& text);

// Reads a size given as text; throws Error "'<text>' is not a valid integer
// value" for a text that is not a whole number.
qint64 parseSize(const QString& text);

// The Russian month name for row labels (1 "Январь" ... 12 "Декабрь"), the
// empty text outside 1..12.
QString monthNameRu(int month);

// The month part of a raw log time stamp ("Jan/" ... "Dec/"); followed by the
// four-digit year it is the month pattern that month links carry. The empty
// text outside 1..12.
QString monthLogPattern(int month);

} // namespace zarvum

/*
 * Turns sizes, costs and prices into the texts report pages show and reads price and size texts
 * back. Sizes and cost totals are WideSum, and the exact paths use unsigned 128-bit magnitudes, so
 * the most negative value and sums past 2^63 format correctly. Costs run as text and back:
 * formatCost writes a row's cost, costThousandths reads that text back as whole thousandths, and
 * formatGeneral or formatTotalCost writes the added totals. The decimal separator always comes
 * from the page locale.
 */
#include "reports/ReportFormat.h"

#include "common/Error.h"
#include "common/ValueMessages.h"

#include <QRegularExpression>

#include <cmath>

namespace zarvum {

namespace {

// printf with the C locale's point, then the page locale's separator.
QString withLocaleSeparator(QString text, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

} // namespace

// Produces digits from the lowest up by repeated division by ten: -12 yields "12", then the sign.
QString wideText(WideSum value)
{
    if (value == 0)
        return QStringLiteral("0");
    const bool negative = value < 0;
    // The magnitude as unsigned, so that the most negative value works too.
    unsigned __int128 rest = negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
    QString digits;
    while (rest != 0) {
        digits.prepend(QLatin1Char(char('0' + int(rest % 10))));
        rest /= 10;
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

QString formatMegabytes(WideSum bytes, const QLocale& locale)
{
    // Splits the size into whole megabytes (the bits above 20) and the remainder.
    const bool negative = bytes < 0;
    const unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(bytes)
                                                 : static_cast<unsigned __int128>(bytes);
    constexpr unsigned kShift = 20; // 1048576 bytes
    unsigned __int128 whole = magnitude >> kShift;
    // The remainder times 10000, shifted down by 20 bits, gives four decimals; the bits left over
    // decide rounding. For 1572864 bytes the whole part is 1 and the remainder 524288, which gives
    // 5000 with nothing over, so the text is "1,5000".
    const unsigned __int128 scaled = (magnitude & ((1u << kShift) - 1)) * 10000;
    unsigned __int128 decimals = scaled >> kShift;
    const unsigned __int128 rest = scaled & ((1u << kShift) - 1);
    constexpr unsigned __int128 half = 1u << (kShift - 1);
    // A leftover of at least half a unit of the fourth decimal, 2^19, rounds up.
    if (rest >= half)
        ++decimals;
    // Rounding 0,99995 or more up carries into the whole megabytes, giving 1,0000 and not 0,10000.
    if (decimals == 10000) {
        ++whole;
        decimals = 0;
    }
    const QString text = (negative ? QStringLiteral("-") : QString()) + wideText(WideSum(whole)) +
                         locale.decimalPoint() + QString::number(qint64(decimals)).rightJustified(4, QLatin1Char('0'));
    return text.rightJustified(12, QLatin1Char(' '));
}

QString formatCost(WideSum bytes, double pricePerMegabyte, const QLocale& locale)
{
    // long double keeps the product exact enough that a cost ending in 5 in
    // its fourth decimal rounds the same way on every run.
    const long double cost = static_cast<long double>(bytes) / 1048576.0L * static_cast<long double>(pricePerMegabyte);
    // The C printf point is swapped for the locale's separator after formatting.
    return withLocaleSeparator(QString::asprintf("%6.3Lf", cost), locale);
}

WideSum costThousandths(const QString& costText)
{
    const QString t = costText.trimmed();
    WideSum whole = 0;
    WideSum decimals = 0;
    // Digits count as decimals only after the first ',' or '.'; beyond three decimals they are
    // ignored, and any other character is skipped.
    int decimalDigits = -1; // -1: no separator yet
    bool negative = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // A minus counts only as the first character of the trimmed text.
        if (i == 0 && c == QLatin1Char('-')) {
            negative = true;
        } else if (c.isDigit() && c.unicode() < 0x80) {
            if (decimalDigits < 0) {
                whole = whole * 10 + (c.unicode() - '0');
            } else if (decimalDigits < 3) {
                decimals = decimals * 10 + (c.unicode() - '0');
                ++decimalDigits;
            }
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && decimalDigits < 0) {
            decimalDigits = 0;
        }
    }
    // Pads the decimals to thousandths: "13,5" reads 5 with one digit, times 100 gives 500, so the
    // result is 13500; a text with no separator pads 0 three times.
    for (int d = qMax(decimalDigits, 0); d < 3; ++d)
        decimals *= 10;
    const WideSum value = whole * 1000 + decimals;
    return negative ? -value : value;
}

namespace {

// The sign and whole roubles of an amount in units of 10^-decimals roubles,
// and its decimals as text.
QString fixedText(WideSum units, int decimals, const QLocale& locale)
{
    // Works on the magnitude so that the sign is written once, ahead of the whole part.
    const bool negative = units < 0;
    const unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(units)
                                                 : static_cast<unsigned __int128>(units);
    unsigned __int128 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // fixedText(135, 1) gives "13" then "5", i.e. "13,5"; fixedText(7, 2) pads the remainder to
    // "0,07".
    QString text = (negative ? QStringLiteral("-") : QString()) + wideText(WideSum(magnitude / scale));
    if (decimals > 0)
        text += locale.decimalPoint() + wideText(WideSum(magnitude % scale)).rightJustified(decimals, QLatin1Char('0'));
    return text;
}

} // namespace

QString formatGeneral(WideSum thousandths, const QLocale& locale)
{
    int decimals = 3;
    // Drops trailing zero decimals: 13500 becomes 135 with one decimal, "13,5"; 0 loses all three,
    // giving "0" with no separator.
    while (decimals > 0 && thousandths % 10 == 0) {
        thousandths /= 10;
        --decimals;
    }
    return fixedText(thousandths, decimals, locale);
}

QString formatTotalCost(WideSum thousandths, const QLocale& locale)
{
    // Adding ±5 before the division, which truncates toward zero, rounds halves away from zero:
    // 575 gives 58, "0,58", and -575 gives -58.
    const WideSum hundredths = (thousandths + (thousandths < 0 ? -5 : 5)) / 10;
    return fixedText(hundredths, 2, locale).rightJustified(9, QLatin1Char(' '));
}

double parsePrice(const QString& text, const QString& what, const QString& where)
{
    // Blanks, an optional sign, digits, a separator with digits, an exponent.
    // Either digit run may be empty, so "1," and ",5" read as numbers and the
    // separator alone reads as 0.
    static const QRegularExpression number(
        QStringLiteral("^[ \\t]*([+-]?)([0-9]*)([.,]?)([0-9]*)((?:[eE][+-]?[0-9]+)?)[ \\t]*$"));
    // Groups: 1 the sign, 2 the whole digits, 3 the separator, 4 the decimals, 5 the exponent.
    const QRegularExpressionMatch m = number.match(text);
    const bool hasDigits = m.hasMatch() && (m.capturedLength(2) > 0 || m.capturedLength(4) > 0);
    const bool separatorAlone = m.hasMatch() && !hasDigits && m.capturedLength(3) > 0 && m.capturedLength(5) == 0;
    if (separatorAlone)
        return 0.0;
    if (!hasDigits || (m.capturedLength(3) == 0 && m.capturedLength(4) > 0))
        throw Error(notANumberText(text, what, where));
    // Rebuilds the number with a point for the C locale, so " 1,50" becomes "1.50", ",5" becomes
    // ".5" and "1," becomes "1.".
    const QString plain = m.captured(1) + m.captured(2) + QLatin1Char('.') + m.captured(4) + m.captured(5);
    bool ok = false;
    const double value = QLocale::c().toDouble(plain == QLatin1String(".") ? QStringLiteral("0") : plain, &ok);
    // An exponent too large for a double gives infinity, which is rejected like text that is not a
    // number.
    if (!ok || !std::isfinite(value))
        throw Error(notANumberText(text, what, where));
    return value;
}

QString priceCaption(bool in)
{
    return in ? QStringLiteral("Цена входящего трафика") : QStringLiteral("Цена исходящего трафика");
}

qint64 parseSize(const QString& text)
{
    bool ok = false;
    // Blanks around the number are dropped; an empty text fails and throws.
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Error(notAnIntegerText(text, QStringLiteral("Размер"), QStringLiteral("в базе данных")));
    return n;
}

QString monthNameRu(int month)
{
    static const char* const names[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // Month 1 maps to index 0; anything outside 1..12 gives the empty text instead of indexing.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QString monthLogPattern(int month)
{
    static const char* const names[] = {"Jan/", "Feb/", "Mar/", "Apr/", "May/", "Jun/",
                                        "Jul/", "Aug/", "Sep/", "Oct/", "Nov/", "Dec/"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

} // namespace zarvum

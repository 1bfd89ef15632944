#include "reports/ReportFormat.h"

#include "common/Error.h"

#include <QRegularExpression>

#include <cmath>

namespace zarvum {

namespace {

constexpr double kMegabyte = 1048576.0;

// printf with the C locale's point, then the page locale's separator.
QString withLocaleSeparator(QString text, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

} // namespace

QString formatMegabytes(qint64 bytes, const QLocale& locale)
{
    return withLocaleSeparator(QString::asprintf("%12.4f", double(bytes) / kMegabyte), locale);
}

QString formatCost(qint64 bytes, double pricePerMegabyte, const QLocale& locale)
{
    // long double keeps the product exact enough that a cost ending in 5 in
    // its fourth decimal rounds the same way on every run.
    const long double cost = static_cast<long double>(bytes) / 1048576.0L * static_cast<long double>(pricePerMegabyte);
    return withLocaleSeparator(QString::asprintf("%6.3Lf", cost), locale);
}

double costValue(const QString& costText)
{
    QString t = costText.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

QString formatGeneral(double value, const QLocale& locale)
{
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    const int intDigits = int(std::floor(std::log10(std::fabs(value)))) + 1;
    const int decimals = std::max(0, 15 - intDigits);
    QString text = QString::asprintf("%.*f", decimals, value);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return withLocaleSeparator(text, locale);
}

QString formatTotalCost(double value, const QLocale& locale)
{
    return withLocaleSeparator(QString::asprintf("%9.2f", value), locale);
}

double parsePrice(const QString& text)
{
    // Blanks, an optional sign, digits, a separator with digits, an exponent.
    // Either digit run may be empty, so "1," and ",5" read as numbers and the
    // separator alone reads as 0.
    static const QRegularExpression number(QStringLiteral("^[ \\t]*([+-]?)([0-9]*)([.,]?)([0-9]*)((?:[eE][+-]?[0-9]+)?)[ \\t]*$"));
    const QRegularExpressionMatch m = number.match(text);
    const bool hasDigits = m.hasMatch() && (m.capturedLength(2) > 0 || m.capturedLength(4) > 0);
    const bool separatorAlone = m.hasMatch() && !hasDigits && m.capturedLength(3) > 0 && m.capturedLength(5) == 0;
    if (separatorAlone)
        return 0.0;
    if (!hasDigits || (m.capturedLength(3) == 0 && m.capturedLength(4) > 0))
        throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    const QString plain = m.captured(1) + m.captured(2) + QLatin1Char('.') + m.captured(4) + m.captured(5);
    bool ok = false;
    const double value = QLocale::c().toDouble(plain == QLatin1String(".") ? QStringLiteral("0") : plain, &ok);
    if (!ok || !std::isfinite(value))
        throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

qint64 parseSize(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return n;
}

QString monthNameRu(int month)
{
    static const char* const names[] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь",
                                        "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QString monthLogPattern(int month)
{
    static const char* const names[] = {"Jan/", "Feb/", "Mar/", "Apr/", "May/", "Jun/",
                                        "Jul/", "Aug/", "Sep/", "Oct/", "Nov/", "Dec/"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

} // namespace zarvum

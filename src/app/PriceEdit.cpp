#include "app/PriceEdit.h"

namespace zarvum {

namespace {
constexpr QChar kBlank = QLatin1Char('_');

QString digitsOf(QStringView text)
{
    QString digits;
    for (QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}
} // namespace

PriceEdit::PriceEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Two optional digits, the comma, two digits.
    setInputMask(QStringLiteral("00,99;_"));
    setPriceText(QString());
    // Digits typed into the first position only move right, as the text
    // holds them, once the field is left.
    connect(this, &QLineEdit::editingFinished, this, [this] { setPriceText(priceText()); });
}

QString PriceEdit::priceText() const
{
    const QString shown = displayText();
    QString whole = digitsOf(shown.left(2));
    QString fraction = shown.mid(3, 2);
    fraction.replace(kBlank, QLatin1Char(' '));
    return whole.rightJustified(2, QLatin1Char(' ')) + QLatin1Char(',') + fraction.leftJustified(2, QLatin1Char(' '));
}

void PriceEdit::setPriceText(const QString& text)
{
    QString normal = text;
    normal.replace(QLatin1Char('.'), QLatin1Char(','));
    const qsizetype comma = normal.indexOf(QLatin1Char(','));
    const QString whole = digitsOf(comma < 0 ? QStringView(normal) : QStringView(normal).left(comma)).right(2);
    // The positions after the comma keep their places: " 1, 5" stays so.
    QString fraction = comma < 0 ? QString() : normal.mid(comma + 1, 2);
    for (QChar& c : fraction) {
        if (!c.isDigit())
            c = kBlank;
    }
    setText(whole.rightJustified(2, kBlank) + QLatin1Char(',') + fraction.leftJustified(2, kBlank));
}

} // namespace zarvum

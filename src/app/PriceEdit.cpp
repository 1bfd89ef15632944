#include "app/PriceEdit.h"

#include <QFocusEvent>

namespace zarvum {

namespace {
constexpr QChar kEditingBlank = QLatin1Char('_');
constexpr QChar kShownBlank = QLatin1Char(' ');

QString digitsOf(QStringView text)
{
    QString digits;
    for (QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

// The price text of a shown text (either blank character), or nothing when a
// digit after the comma follows an unfilled position.
std::optional<QString> tidied(const QString& shown)
{
    const QString whole = digitsOf(QStringView(shown).left(2));
    QString fraction = shown.mid(3, 2).leftJustified(2, kShownBlank);
    for (QChar& c : fraction) {
        if (!c.isDigit())
            c = kShownBlank;
    }
    if (fraction[0] == kShownBlank && fraction[1].isDigit())
        return std::nullopt;
    return whole.rightJustified(2, kShownBlank) + QLatin1Char(',') + fraction;
}

// A price as people write it: "1,50" for " 1,5 ", "0,00" for the untouched
// field.
QString readable(const QString& price)
{
    if (!tidied(price))
        return price.trimmed();
    QString whole = price.left(2).trimmed();
    QString fraction = price.mid(3, 2);
    fraction.replace(kShownBlank, QLatin1Char('0'));
    return (whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char(',') + fraction;
}
} // namespace

PriceEdit::PriceEdit(const QString& fieldName, QWidget* parent)
    : QLineEdit(parent)
    , m_fieldName(fieldName)
{
    useBlank(kShownBlank);
    setPriceText(QString());
    connect(this, &QLineEdit::editingFinished, this, &PriceEdit::finishEditing);
}

void PriceEdit::useBlank(QChar blank)
{
    const QString price = priceText();
    m_blank = blank;
    // Two optional digits, the comma, two optional digits: every position
    // may stay unfilled, so leaving the field or Enter always comes here to
    // be tidied.
    setInputMask(QStringLiteral("00,00;") + blank);
    showPrice(price);
}

void PriceEdit::showPrice(const QString& price)
{
    QString shown = price;
    shown.replace(kShownBlank, m_blank);
    setText(shown);
}

QString PriceEdit::priceText() const
{
    return tidied(displayText()).value_or(m_accepted);
}

void PriceEdit::setPriceText(const QString& text)
{
    QString normal = text;
    normal.replace(QLatin1Char('.'), QLatin1Char(','));
    const qsizetype comma = normal.indexOf(QLatin1Char(','));
    const QString whole = digitsOf(comma < 0 ? QStringView(normal) : QStringView(normal).left(comma)).right(2);
    // The positions after the comma keep their places: " 1, 5" stays so,
    // as stored, even though it is no price the field would take now.
    QString fraction = comma < 0 ? QString() : normal.mid(comma + 1, 2);
    for (QChar& c : fraction) {
        if (!c.isDigit())
            c = kShownBlank;
    }
    m_accepted = whole.rightJustified(2, kShownBlank) + QLatin1Char(',') + fraction.leftJustified(2, kShownBlank);
    showPrice(m_accepted);
}

void PriceEdit::finishEditing()
{
    const QString shown = displayText();
    if (const std::optional<QString> price = tidied(shown)) {
        m_accepted = *price;
        if (shown != QString(*price).replace(kShownBlank, m_blank))
            showPrice(*price);
        return;
    }
    showPrice(m_accepted);
    const QString typed = QString(shown).replace(kShownBlank, kEditingBlank);
    const QString whole = digitsOf(QStringView(shown).left(2));
    const QString last = digitsOf(QStringView(shown).mid(3));
    const QString before = whole.isEmpty() ? QStringLiteral("0") : whole;
    const QString withZeroFirst = before + QStringLiteral(",0") + last;
    const QString withZeroLast = before + QLatin1Char(',') + last + QLatin1Char('0');
    emit refused(QStringLiteral("Цена «%1» в поле «%2» набрана не полностью: после запятой пропущена цифра. "
                                "Наберите обе цифры после запятой, например %3 или %4. Оставлена прежняя цена %5.")
                     .arg(typed, m_fieldName, withZeroFirst, withZeroLast, readable(m_accepted)));
}

void PriceEdit::focusInEvent(QFocusEvent* event)
{
    useBlank(kEditingBlank);
    QLineEdit::focusInEvent(event);
}

void PriceEdit::focusOutEvent(QFocusEvent* event)
{
    // A context menu takes the focus for a moment: the editing goes on.
    if (event->reason() != Qt::PopupFocusReason) {
        finishEditing();
        useBlank(kShownBlank);
    }
    QLineEdit::focusOutEvent(event);
}

} // namespace zarvum

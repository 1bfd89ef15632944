#pragma once

#include <QLineEdit>

#include <optional>

namespace zarvum {

// A price in roubles per megabyte: up to two digits, a fixed comma and two
// digits, typed into a mask. Its text is five characters with the comma in
// the middle: the digits before the comma right-aligned with leading blanks,
// unfilled positions as blanks ("  ,  " untouched, " 1,50" for one rouble
// fifty). That text is what the settings file keeps and what the reports
// read.
//
// While the field is edited an unfilled position shows as "_"; otherwise as a
// blank, so that a price reads as a price. When the field is left (or on
// Enter) the typed price is tidied: digits before the comma move right. A
// digit after the comma that follows an unfilled position («1,_5») could be
// 1,05 or 1,50; such a price is refused: the field goes back to the price it
// had and emits refused() with a message that names the field.
class PriceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PriceEdit(const QString& fieldName = QString(), QWidget* parent = nullptr);

    // The tidied text of what the field shows; while it shows a price that
    // cannot be tidied, the last price it held.
    QString priceText() const;
    // Shows a text of the form priceText() gives; a point is taken for the
    // comma, other characters than digits are dropped.
    void setPriceText(const QString& text);

signals:
    void refused(const QString& message);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showPrice(const QString& price);
    void useBlank(QChar blank);
    // Takes what is typed as the price, or goes back to the last one.
    void finishEditing();

    QString m_fieldName;
    QChar m_blank;
    QString m_accepted;
};

} // namespace zarvum

#pragma once

#include <QLineEdit>

namespace zarvum {

// A price in roubles per megabyte: up to two digits, a fixed comma and two
// digits, typed into a mask that shows "_" for an empty position. Its text is
// five characters with the comma in the middle: the digits before the comma
// right-aligned with leading blanks, unfilled positions as blanks ("  ,  "
// untouched, " 1,50" for one rouble fifty). That text is what the settings
// file keeps and what the reports read.
class PriceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PriceEdit(QWidget* parent = nullptr);

    QString priceText() const;
    // Shows a text of the form priceText() gives; a point is taken for the
    // comma, other characters than digits are dropped.
    void setPriceText(const QString& text);
};

} // namespace zarvum

#pragma once

#include <QDateEdit>

namespace zarvum {

// A date field that also takes a date typed whole. A plain date edit treats
// every key as an edit of one part (day, month or year), so typing
// «31.03.2006» over the selected field ends in some other date. Here, when
// the whole text is selected and a digit is typed, the field collects what is
// typed («31.03.2006», «1.3.2006» or «31032006») and takes it as one date once
// the last part is complete, on Enter or when the field is left. Typing into
// one selected part, the arrows and the calendar work as in any date edit.
// A typed text that is no date is never taken: the field keeps its date and
// emits refused() with a message that names the field.
class DateField : public QDateEdit {
    Q_OBJECT
public:
    DateField(const QString& fieldName, QDate date, QWidget* parent = nullptr);

    // The date a typed text stands for in the field's display format (or
    // with any of . , / - or a blank between the parts, or eight digits in
    // a row), or the Russian message that says what is wrong with it.
    struct Reading {
        QDate date;
        QString problem;
    };
    Reading read(const QString& typed) const;

signals:
    void refused(const QString& message);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool wholeTextSelected() const;
    void showTyped();
    // Takes the typed text as the date, or keeps the date and says why not.
    void finishTyping();
    void cancelTyping();
    bool typedIsComplete() const;

    QString m_fieldName;
    bool m_typing = false;
    QString m_typed;
};

} // namespace zarvum

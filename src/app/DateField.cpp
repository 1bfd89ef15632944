/*
 * A QDateEdit that also takes a whole date typed over its selected text. The first digit typed
 * while all the text is selected starts typing mode. Digits and separators then collect in m_typed
 * and are shown with the edit's signals blocked, and validate() answers Intermediate, so the spin
 * box neither reads nor reshapes the text. finishTyping() passes the text to read(), which splits
 * it by the display format's part order and checks widths, the calendar and the min/max range. It
 * then either sets the date or emits refused(). A complete text, Backspace to empty, Esc, any
 * other key, focus loss and a mouse press each end typing.
 */
#include "app/DateField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <array>

namespace zarvum {

namespace {

// Longer input is swallowed in keyPressEvent: keys are accepted but add nothing.
constexpr qsizetype kLongestTyped = 10; // «31.03.2006»

bool isPartSeparator(QChar c)
{
    // Any of these five is stored as '.' in m_typed, so typedIsComplete can split on '.' alone.
    return QStringView(u".,/- ").contains(c);
}

enum class Part {
    Day,
    Month,
    Year,
};

// The order of day, month and year in a display format such as dd.MM.yyyy.
std::array<Part, 3> partOrder(const QString& format)
{
    // Each part sits at the first index of its letter. For dd.MM.yyyy the indexes 0, 3, 6 sort to
    // Day, Month, Year; for yyyy-MM-dd they sort to Year, Month, Day.
    std::array<std::pair<qsizetype, Part>, 3> at = {std::pair{format.indexOf(QLatin1Char('d')), Part::Day},
                                                    std::pair{format.indexOf(QLatin1Char('M')), Part::Month},
                                                    std::pair{format.indexOf(QLatin1Char('y')), Part::Year}};
    std::sort(at.begin(), at.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return {at[0].second, at[1].second, at[2].second};
}

qsizetype widthOf(Part part)
{
    // Used both to cut eight digits apart and to tell when the last part is complete.
    return part == Part::Year ? 4 : 2;
}

} // namespace

DateField::DateField(const QString& fieldName, QDate date, QWidget* parent)
    : QDateEdit(date, parent)
    , m_fieldName(fieldName)
{
}

DateField::Reading DateField::read(const QString& typed) const
{
    const std::array<Part, 3> order = partOrder(displayFormat());
    QStringList parts;
    QString digits;
    bool foreign = false;
    // «1.3.2006» gives «1», «3», «2006». Two separators in a row leave an empty part, which the
    // width check rejects.
    for (QChar c : typed) {
        if (c.isDigit()) {
            digits += c;
        } else if (isPartSeparator(c)) {
            parts << digits;
            digits.clear();
        } else {
            foreign = true;
            break;
        }
    }
    parts << digits;
    // No date has other characters: nothing of such a text is read.
    if (foreign)
        parts.clear();
    // Eight digits in a row are the parts at their full widths.
    if (parts.size() == 1 && parts[0].size() == 8) {
        const QString all = parts[0];
        parts.clear();
        qsizetype at = 0;
        for (Part p : order) {
            parts << all.mid(at, widthOf(p));
            at += widthOf(p);
        }
    }
    const QString example = locale().toString(QDate(2006, 3, 31), displayFormat());
    const QString kept = locale().toString(date(), displayFormat());
    bool shaped = parts.size() == 3;
    // Indexed by Part, not by typed position, so the QDate below gets year, month and day whatever
    // the format's order.
    std::array<int, 3> value{}; // by Part
    for (qsizetype i = 0; shaped && i < 3; ++i) {
        const QString& text = parts[i];
        const Part p = order[size_t(i)];
        // A year needs all four digits: «06» could be any century.
        shaped = p == Part::Year ? text.size() == 4 : !text.isEmpty() && text.size() <= 2;
        // Stored even for a bad part; it is never used, because !shaped returns first.
        value[size_t(p)] = text.toInt();
    }
    if (!shaped)
        return {{},
                QStringLiteral("Дата «%1» в поле «%2» набрана не полностью или с ошибкой: нужны день, месяц "
                               "и год из четырёх цифр, например %3. Оставлена прежняя дата %4.")
                    .arg(typed, m_fieldName, example, kept)};
    // A wrong day or month, such as 31.02.2006, gives an invalid QDate and the second message.
    const QDate typedDate(value[size_t(Part::Year)], value[size_t(Part::Month)], value[size_t(Part::Day)]);
    if (!typedDate.isValid())
        return {{},
                QStringLiteral("Даты «%1» в поле «%2» нет в календаре: проверьте день и месяц. "
                               "Оставлена прежняя дата %3.")
                    .arg(typed, m_fieldName, kept)};
    if (typedDate < minimumDate() || typedDate > maximumDate()) {
        const QString from = locale().toString(minimumDate(), displayFormat());
        const QString to = locale().toString(maximumDate(), displayFormat());
        return {{},
                QStringLiteral("Дата «%1» в поле «%2» вне допустимых пределов: от %3 до %4. "
                               "Оставлена прежняя дата %5.")
                    .arg(typed, m_fieldName, from, to, kept)};
    }
    return {typedDate, {}};
}

bool DateField::wholeTextSelected() const
{
    const QString text = lineEdit()->text();
    // An empty text never counts as selected, so typing cannot start there.
    return !text.isEmpty() && lineEdit()->selectedText() == text;
}

bool DateField::typedIsComplete() const
{
    if (m_typed.size() == 8 && std::all_of(m_typed.cbegin(), m_typed.cend(), [](QChar c) { return c.isDigit(); }))
        return true;
    const QStringList parts = m_typed.split(QLatin1Char('.'));
    // «1.3.2006» splits into three parts whose last has the year's 4 digits, so it is complete.
    // «1.3.20» is not, and waits for more.
    return parts.size() == 3 && parts[2].size() == widthOf(partOrder(displayFormat())[2]);
}

void DateField::showTyped()
{
    // The spin box must not read the half-typed text as a date of its own.
    const QSignalBlocker blocker(lineEdit());
    lineEdit()->setText(m_typed);
    // The cursor goes to the end so the next key appends to the shown text.
    lineEdit()->setCursorPosition(int(m_typed.size()));
}

void DateField::cancelTyping()
{
    m_typing = false;
    m_typed.clear();
    const QSignalBlocker blocker(lineEdit());
    // Restores the text of the date the field still holds.
    lineEdit()->setText(textFromDateTime(dateTime()));
}

void DateField::finishTyping()
{
    if (!m_typing)
        return;
    // Copied because cancelTyping() clears m_typed.
    const QString typed = m_typed;
    const Reading reading = read(typed);
    // Typing ends before setDate, so validate() again defers to QDateEdit when the new date's text
    // is checked.
    cancelTyping();
    if (reading.date.isValid()) {
        setDate(reading.date);
        lineEdit()->setCursorPosition(lineEdit()->text().size());
    } else {
        // The date stays as it was; the message names the field and what is wrong.
        emit refused(reading.problem);
    }
}

// While a date is typed whole, the text is ours: the date edit would pad or
// reorder its parts («1.3.» shown as «1.03.»).
QValidator::State DateField::validate(QString& input, int& pos) const
{
    return m_typing ? QValidator::Intermediate : QDateEdit::validate(input, pos);
}

void DateField::fixup(QString& input) const
{
    if (!m_typing)
        QDateEdit::fixup(input);
}

void DateField::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Only Shift and keypad modifiers count as plain: Ctrl or Alt combinations go to QDateEdit.
    const bool plainKey = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const QChar c = text.size() == 1 ? text.front() : QChar();
    if (!m_typing) {
        if (plainKey && c.isDigit() && wholeTextSelected()) {
            m_typing = true;
            m_typed = c;
            showTyped();
            event->accept();
            return;
        }
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (plainKey && (c.isDigit() || isPartSeparator(c))) {
        if (m_typed.size() < kLongestTyped)
            m_typed += c.isDigit() ? c : QLatin1Char('.');
        showTyped();
        // Finishing at once means the year's last digit commits the date without Enter.
        if (typedIsComplete())
            finishTyping();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        m_typed.chop(1);
        // Backspacing the last typed character ends typing and shows the held date again.
        if (m_typed.isEmpty())
            cancelTyping();
        else
            showTyped();
        event->accept();
        return;
    case Qt::Key_Escape:
        cancelTyping();
        event->accept();
        return;
    default:
        // Enter, the arrows, Tab: what was typed is taken first, then the
        // key does what it does in any date field.
        finishTyping();
        QDateEdit::keyPressEvent(event);
        return;
    }
}

void DateField::focusOutEvent(QFocusEvent* event)
{
    // A no-op when no date is being typed.
    finishTyping();
    QDateEdit::focusOutEvent(event);
}

void DateField::mousePressEvent(QMouseEvent* event)
{
    finishTyping();
    QDateEdit::mousePressEvent(event);
}

} // namespace zarvum

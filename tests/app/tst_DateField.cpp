/*
 * Drives a DateField in a shown window with real key clicks and checks the date it keeps, the text
 * it shows, the dateChanged signals it sends and the refusals it announces. Each test builds a
 * DateWindow, waits until the window is active so that key events reach the focused field, types,
 * and then moves focus to the other line edit to leave the field as a click elsewhere would. Data
 * rows give the keys and the expected result. A date equal to 10.03.2006, the fixture's starting
 * date, means the typed text was not taken. The Russian locale is set as the default once, before
 * all tests.
 */
#include "app/DateField.h"
#include "support/WindowHelpers.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace zarvum;

namespace {

// A window with the date field as the window sets it up and one more field
// to leave it for.
struct DateWindow {
    // Declared first, so it is built before the two widgets and destroyed after them. The layout
    // makes it their parent, so destroying the window deletes both, and the raw pointers need no
    // cleanup.
    QWidget window;
    // The label is quoted inside every refusal message, and 10.03.2006 is the date that each
    // refused entry must leave in place.
    DateField* field = new DateField(QStringLiteral("Начало периода"), QDate(2006, 3, 10));
    QLineEdit* other = new QLineEdit;

    DateWindow()
    {
        // With keyboard tracking off, QDateEdit announces a new date only when typing ends (Enter
        // or focus lost), not after each key; typedWhole's one-change-per-date count depends on
        // this.
        field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        field->setCalendarPopup(true);
        field->setKeyboardTracking(false);
        // Adding the widgets to a layout on the window reparents them to it.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        // Shown so that qWaitForWindowActive can succeed and focus can move between the two
        // fields.
        window.show();
    }
    // The line edit inside the date edit, whose text is what the user sees. findChild returns the
    // first QLineEdit child it finds.
    QLineEdit* text() const { return field->findChild<QLineEdit*>(); }
};

} // namespace

class TstDateField : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // The whole field selected and a date typed over it.
    void typedWhole_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("finish"); // 0: nothing, the date completes itself; else the key
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("refusal");
        // The date column is the date expected after the field is left. An empty refusal column
        // expects no refusal.
        QTest::newRow("with points") << "31.03.2006" << 0 << QDate(2006, 3, 31) << "";
        QTest::newRow("eight digits") << "31032006" << 0 << QDate(2006, 3, 31) << "";
        QTest::newRow("short day and month") << "1.4.2007" << 0 << QDate(2007, 4, 1) << "";
        QTest::newRow("other separators") << "5/6-2004" << 0 << QDate(2004, 6, 5) << "";
        QTest::newRow("leap day") << "29.02.2008" << 0 << QDate(2008, 2, 29) << "";
        QTest::newRow("the same date") << "10.03.2006" << 0 << QDate(2006, 3, 10) << "";
        // '\b' stands for a Backspace press: the 4 of 31.04 is removed and 3 typed in its place,
        // giving 31.03.2006.
        QTest::newRow("Backspace mends a digit") << "31.04\b3.2006" << 0 << QDate(2006, 3, 31) << "";
        // Escape after a partial entry drops it, so the date stays 10.03.2006 with no refusal.
        QTest::newRow("Escape keeps the date") << "31.03" << int(Qt::Key_Escape) << QDate(2006, 3, 10) << "";
        // Wrong dates are never taken: the field keeps its date and says why.
        QTest::newRow("no such day")
            << "31.02.2006" << 0 << QDate(2006, 3, 10)
            << "Даты «31.02.2006» в поле «Начало периода» нет в календаре: проверьте день и месяц. "
               "Оставлена прежняя дата 10.03.2006.";
        // In dd.MM order, 13 falls in the month position, so the date is refused and the old one
        // kept.
        QTest::newRow("month 13") << "01.13.2006" << 0 << QDate(2006, 3, 10)
                                  << "Даты «01.13.2006» в поле «Начало периода» нет в календаре";
        QTest::newRow("no year, Enter")
            << "31.03" << int(Qt::Key_Return) << QDate(2006, 3, 10)
            << "Дата «31.03» в поле «Начало периода» набрана не полностью или с ошибкой: нужны день, "
               "месяц и год из четырёх цифр, например 31.03.2006. Оставлена прежняя дата 10.03.2006.";
        // A two-digit year is not widened to 2006 here; the entry is refused when Tab leaves the
        // field.
        QTest::newRow("two-digit year, field left") << "31.03.06" << int(Qt::Key_Tab) << QDate(2006, 3, 10)
                                                    << "Дата «31.03.06» в поле «Начало периода» набрана не полностью";
        QTest::newRow("three-digit day") << "310.3.2006" << int(Qt::Key_Return) << QDate(2006, 3, 10)
                                         << "Дата «310.3.2006» в поле «Начало периода» набрана не полностью";
        // Seven digits do not fill day, month and a four-digit year, so leaving with Tab is
        // refused.
        QTest::newRow("seven digits") << "3103200" << int(Qt::Key_Tab) << QDate(2006, 3, 10) << "Дата «3103200» в поле";
    }
    void typedWhole()
    {
        QFETCH(QString, keys);
        QFETCH(int, finish);
        QFETCH(QDate, date);
        QFETCH(QString, refusal);
        DateWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy refused(w.field, &DateField::refused);
        QSignalSpy changed(w.field, &QDateEdit::dateChanged);
        w.field->setFocus();
        w.field->selectAll();
        // Typed one character at a time, so that a '\b' in the string becomes a Backspace key and
        // is not typed as text.
        for (QChar c : keys) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(w.field, Qt::Key_Backspace);
            else
                QTest::keyClicks(w.field, QString(c));
        }
        // The finish key, if any, comes before the field is left, so Escape or Enter acts on the
        // typed text first.
        if (finish != 0)
            QTest::keyClick(w.field, Qt::Key(finish));
        // The field is left (a click elsewhere).
        w.other->setFocus();
        // Makes sure focus really left the field; otherwise the checks below would not test
        // leaving it.
        QVERIFY(w.other->hasFocus());
        QCOMPARE(w.field->date(), date);
        // Whatever was typed, the text after leaving is the kept date in full dd.MM.yyyy; for
        // example, 1.4.2007 shows as 01.04.2007.
        QCOMPARE(w.text()->text(), date.toString(QStringLiteral("dd.MM.yyyy")));
        // One change for one typed date: each change queries the database.
        // (Enter always announces the date, changed or not.)
        if (finish != Qt::Key_Return)
            QCOMPARE(changed.count(), date == QDate(2006, 3, 10) ? 0 : 1);
        // Whatever the count, every announced date must be the final one, so no intermediate date
        // escaped while typing.
        for (const QList<QVariant>& announced : std::as_const(changed))
            QCOMPARE(announced.first().toDate(), date);
        // An empty result is a pass. A non-empty one describes how the refused signals differ from
        // the expected refusal and is printed as the failure message.
        const QString refusalFaults = test::refusalFault(refused, refusal);
        QVERIFY2(refusalFaults.isEmpty(), qPrintable(refusalFaults));
    }

    // The date shows as it is typed, not as the date edit would pad it.
    void typedTextShownAsTyped()
    {
        DateWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.field->setFocus();
        QTest::keyClick(w.field, Qt::Key_A, Qt::ControlModifier);
        // A partial date with a trailing point stays on screen exactly as typed, and the field
        // keeps its old date while the entry is incomplete.
        QTest::keyClicks(w.field, "1.3.");
        QCOMPARE(w.text()->text(), QStringLiteral("1.3."));
        QCOMPARE(w.field->date(), QDate(2006, 3, 10));
        // Four year digits complete the date, which is taken without leaving the field; only then
        // is the text padded to 01.03.2005.
        QTest::keyClicks(w.field, "2005");
        QCOMPARE(w.field->date(), QDate(2005, 3, 1));
        QCOMPARE(w.text()->text(), QStringLiteral("01.03.2005"));
    }

    // The parts are read in the order of the field's own format (the
    // window takes the locale's).
    void typedInTheFormatsOrder_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("date");
        QTest::newRow("month first") << "M/d/yyyy"
                                     << "3/31/2006" << QDate(2006, 3, 31);
        // With M/d/yyyy, 31/3/2006 puts 31 in the month position, so it is refused once and
        // 10.03.2006 stays.
        QTest::newRow("month first, day-first text") << "M/d/yyyy"
                                                     << "31/3/2006" << QDate(2006, 3, 10);
        QTest::newRow("year first") << "yyyy-MM-dd"
                                    << "2006-03-31" << QDate(2006, 3, 31);
        // Eight digits are split in the format's order: 2006, 03, 31.
        QTest::newRow("year first, eight digits") << "yyyy-MM-dd"
                                                  << "20060331" << QDate(2006, 3, 31);
    }
    void typedInTheFormatsOrder()
    {
        QFETCH(QString, format);
        QFETCH(QString, keys);
        QFETCH(QDate, date);
        DateWindow w;
        // Overrides the fixture's dd.MM.yyyy before the window is shown.
        w.field->setDisplayFormat(format);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy refused(w.field, &DateField::refused);
        w.field->setFocus();
        w.field->selectAll();
        QTest::keyClicks(w.field, keys);
        w.other->setFocus();
        QCOMPARE(w.field->date(), date);
        // A refusal is expected exactly when the date did not change.
        QCOMPARE(refused.count(), date == QDate(2006, 3, 10) ? 1 : 0);
    }

    // Typing into one selected part works as in any date field.
    void typedIntoOnePart_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("date");
        // start and length select one part of the text 10.03.2006: characters 0–1 are the day, 3–4
        // the month and 6–9 the year.
        QTest::newRow("day") << 0 << 2 << "31" << QDate(2006, 3, 31);
        QTest::newRow("month") << 3 << 2 << "07" << QDate(2006, 7, 10);
        QTest::newRow("year") << 6 << 4 << "2004" << QDate(2004, 3, 10);
    }
    void typedIntoOnePart()
    {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, keys);
        QFETCH(QDate, date);
        DateWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy refused(w.field, &DateField::refused);
        w.field->setFocus();
        // Only the chosen part is selected, so the typed digits replace that part alone.
        w.text()->setSelection(start, length);
        QTest::keyClicks(w.field, keys);
        // Enter ends the entry while the field still has focus.
        QTest::keyClick(w.field, Qt::Key_Return);
        QCOMPARE(w.field->date(), date);
        QCOMPARE(refused.count(), 0);
    }
};

QTEST_MAIN(TstDateField)
#include "tst_DateField.moc"

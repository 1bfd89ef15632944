#include "app/PriceEdit.h"
#include "support/WindowHelpers.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace zarvum;

namespace {

// A window with the price field and one more field to leave it for.
struct PriceWindow {
    QWidget window;
    PriceEdit* price = new PriceEdit(QStringLiteral("Входящий трафик"));
    QLineEdit* other = new QLineEdit;

    PriceWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(price);
        layout->addWidget(other);
        window.show();
    }
};

// Types into the field: "→" and "←" are the arrow keys, "⌫" Backspace,
// anything else is typed as it is.
void type(QWidget* w, const QString& keys)
{
    for (QChar c : keys) {
        if (c == QChar(0x2192))
            QTest::keyClick(w, Qt::Key_Right);
        else if (c == QChar(0x2190))
            QTest::keyClick(w, Qt::Key_Left);
        else if (c == QChar(0x232B))
            QTest::keyClick(w, Qt::Key_Backspace);
        else
            QTest::keyClicks(w, QString(c));
    }
}

} // namespace

class TstPriceEdit : public QObject {
    Q_OBJECT
private slots:
    void storedTextRoundTrips_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("untouched") << "  ,  "
                                   << "  ,  ";
        QTest::newRow("absent") << ""
                                << "  ,  ";
        QTest::newRow("one fifty") << " 1,50"
                                   << " 1,50";
        QTest::newRow("two digits") << "12,05"
                                    << "12,05";
        QTest::newRow("unfilled decimal") << " 1,5 "
                                          << " 1,5 ";
        QTest::newRow("decimals only") << "  ,75"
                                       << "  ,75";
        QTest::newRow("without leading blank") << "1,50"
                                               << " 1,50";
        QTest::newRow("point for the comma") << "2.25"
                                             << " 2,25";
        QTest::newRow("whole roubles") << "3"
                                       << " 3,  ";
        // A text the field would not take when typed is still kept as stored:
        // the settings file keeps meaning what it meant.
        QTest::newRow("gap after the comma") << " 1, 5"
                                             << " 1, 5";
    }
    void storedTextRoundTrips()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        PriceEdit edit;
        edit.setPriceText(stored);
        QCOMPARE(edit.priceText(), text);
        // Not being edited, it shows the price without placeholders.
        QCOMPARE(edit.displayText(), text);
        // What the field hands on reads back as the same field.
        PriceEdit again;
        again.setPriceText(edit.priceText());
        QCOMPARE(again.priceText(), text);
    }

    // The whole field selected, a price typed, then the field left (Tab to
    // the next field) or Enter pressed.
    void typedPrices_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("one comma fifty") << "1,50" << false << " 1,50"
                                         << "";
        QTest::newRow("twelve comma five") << "12,5" << false << "12,5 "
                                           << "";
        QTest::newRow("digits run over the comma") << "1250" << false << "12,50"
                                                   << "";
        QTest::newRow("letters are refused") << "a1,5x0" << false << " 1,50"
                                             << "";
        QTest::newRow("kopecks only") << ",75" << false << "  ,75"
                                      << "";
        QTest::newRow("roubles only") << "7" << false << " 7,  "
                                      << "";
        QTest::newRow("cleared") << "⌫" << false << "  ,  "
                                 << "";
        QTest::newRow("one digit before the comma, skipped place") << "1→,5" << false << " 1,5 "
                                                                   << "";
        QTest::newRow("Enter tidies as leaving does") << "1,5" << true << " 1,5 "
                                                      << "";
        // A digit after an unfilled place could be 1,05 or 1,50.
        QTest::newRow("gap after the comma")
            << "1,→5" << false << " 2,00"
            << "Цена «1_,_5» в поле «Входящий трафик» набрана не полностью: после запятой пропущена "
               "цифра. Наберите обе цифры после запятой, например 1,05 или 1,50. Оставлена прежняя "
               "цена 2,00.";
        QTest::newRow("first decimal deleted") << "1,25←⌫" << false << " 2,00"
                                               << "Цена «1_,_5» в поле «Входящий трафик»";
        QTest::newRow("gap refused on Enter") << ",→5" << true << " 2,00"
                                              << "Цена «__,_5» в поле «Входящий трафик»";
    }
    void typedPrices()
    {
        QFETCH(QString, keys);
        QFETCH(bool, enter);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        PriceWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.price->setPriceText(QStringLiteral(" 2,00"));
        QSignalSpy refused(w.price, &PriceEdit::refused);
        w.price->setFocus();
        // While edited, unfilled places show as "_".
        QCOMPARE(w.price->displayText(), QStringLiteral("_2,00"));
        w.price->selectAll();
        type(w.price, keys);
        if (enter)
            QTest::keyClick(w.price, Qt::Key_Return);
        else
            QTest::keyClick(w.price, Qt::Key_Tab);
        QCOMPARE(w.price->hasFocus(), enter);
        QCOMPARE(w.price->priceText(), text);
        // The comma stays in the text.
        QCOMPARE(w.price->text().count(','), 1);
        const QString refusalFaults = test::refusalFault(refused, refusal);
        QVERIFY2(refusalFaults.isEmpty(), qPrintable(refusalFaults));
        // Left or not, the field shows the price it holds.
        w.other->setFocus();
        QCOMPARE(w.price->displayText(), text);
        QVERIFY(!w.price->displayText().contains('_'));
        QCOMPARE(refused.count(), refusal.isEmpty() ? 0 : 1);
    }

    // The placeholders come back on entering the field, without moving the
    // price, so that a digit typed over one lands in its place.
    void placeholdersOnlyWhileEdited()
    {
        PriceWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.other->setFocus();
        w.price->setPriceText(QStringLiteral(" 1,5 "));
        QCOMPARE(w.price->displayText(), QStringLiteral(" 1,5 "));
        QTest::keyClick(w.other, Qt::Key_Backtab);
        QVERIFY(w.price->hasFocus());
        QCOMPARE(w.price->displayText(), QStringLiteral("_1,5_"));
        w.price->setCursorPosition(4);
        QTest::keyClicks(w.price, "7");
        QTest::keyClick(w.price, Qt::Key_Tab);
        QCOMPARE(w.price->displayText(), QStringLiteral(" 1,57"));
        QCOMPARE(w.price->priceText(), QStringLiteral(" 1,57"));
    }
};

QTEST_MAIN(TstPriceEdit)
#include "tst_PriceEdit.moc"

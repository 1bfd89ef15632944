#include "app/PriceEdit.h"

#include <QTest>

using namespace zarvum;

class TstPriceEdit : public QObject {
    Q_OBJECT
private slots:
    void storedTextRoundTrips_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("untouched") << "  ,  "
                                   << "  ,  "
                                   << "__,__";
        QTest::newRow("absent") << ""
                                << "  ,  "
                                << "__,__";
        QTest::newRow("one fifty") << " 1,50"
                                   << " 1,50"
                                   << "_1,50";
        QTest::newRow("two digits") << "12,05"
                                    << "12,05"
                                    << "12,05";
        QTest::newRow("unfilled decimal") << " 1,5 "
                                          << " 1,5 "
                                          << "_1,5_";
        QTest::newRow("decimals only") << "  ,75"
                                       << "  ,75"
                                       << "__,75";
        QTest::newRow("without leading blank") << "1,50"
                                               << " 1,50"
                                               << "_1,50";
        QTest::newRow("point for the comma") << "2.25"
                                             << " 2,25"
                                             << "_2,25";
        QTest::newRow("whole roubles") << "3"
                                       << " 3,  "
                                       << "_3,__";
    }
    void storedTextRoundTrips()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        PriceEdit edit;
        edit.setPriceText(stored);
        QCOMPARE(edit.priceText(), text);
        QCOMPARE(edit.displayText(), shown);
        // What the field hands on reads back as the same field.
        PriceEdit again;
        again.setPriceText(edit.priceText());
        QCOMPARE(again.priceText(), text);
    }

    void typedPrices_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("one comma fifty") << "1,50"
                                         << " 1,50";
        QTest::newRow("twelve comma five") << "12,5"
                                           << "12,5 ";
        QTest::newRow("digits run over the comma") << "1250"
                                                   << "12,50";
        QTest::newRow("letters are refused") << "a1,5x0"
                                             << " 1,50";
    }
    void typedPrices()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        PriceEdit edit;
        edit.setFocus();
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, keys);
        emit edit.editingFinished();
        QCOMPARE(edit.priceText(), text);
        // The comma stays in the text.
        QCOMPARE(edit.text().count(','), 1);
    }
};

QTEST_MAIN(TstPriceEdit)
#include "tst_PriceEdit.moc"

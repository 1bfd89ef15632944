/*
 * Checks that groupedNumber splits an integer into groups of three digits from the right, joined
 * by no-break spaces, and that it does so whatever the default locale is.
 */
#include "common/Numbers.h"

#include <QLocale>
#include <QTest>

using namespace zarvum;

class TstNumbers : public QObject {
    Q_OBJECT
private slots:
    void groupsThousands_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        const QString gap(QChar(0x00A0));
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("below a thousand") << qint64(999) << "999";
        QTest::newRow("a thousand") << qint64(1000) << "1" + gap + "000";
        QTest::newRow("a million") << qint64(1000000) << "1" + gap + "000" + gap + "000";
        // Eight digits leave a leading group of two: 12, 345, 678.
        QTest::newRow("uneven groups") << qint64(12345678) << "12" + gap + "345" + gap + "678";
        QTest::newRow("beyond 32 bits") << qint64(5000000000) << "5" + gap + "000" + gap + "000" + gap + "000";
        QTest::newRow("negative") << qint64(-1234) << "-1" + gap + "234";
    }
    void groupsThousands()
    {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(groupedNumber(n), text);
        // The user's own locale does not change how a message writes it.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString inEnglish = groupedNumber(n);
        // The default is put back before the comparison, because a failing QCOMPARE returns at
        // once and would leave the English locale in place for the rows after it.
        QLocale::setDefault(before);
        QCOMPARE(inEnglish, text);
    }
};

QTEST_APPLESS_MAIN(TstNumbers)
#include "tst_Numbers.moc"

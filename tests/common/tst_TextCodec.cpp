/*
 * Feeds decodeLogText one raw log field at a time and compares the text it returns, covering both
 * encodings the logs come in.
 */
#include "common/TextCodec.h"

#include <QTest>

using namespace zarvum;

class TstTextCodec : public QObject {
    Q_OBJECT
private slots:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("user1") << QStringLiteral("user1");
        QTest::newRow("utf8 cyrillic") << QByteArray("\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd") << QStringLiteral("Иван");
        // The same name as the row above, in one byte per letter: four bytes give four characters,
        // where UTF-8 needed eight.
        QTest::newRow("cp1251 cyrillic") << QByteArray("\xc8\xe2\xe0\xed") << QStringLiteral("Иван");
        QTest::newRow("cp1251 yo and numero") << QByteArray("\xa8\xb8\xb9") << QStringLiteral("Ёё№");
        // A lone continuation byte, a truncated sequence and an overlong form
        // are not UTF-8, so the line falls back to Windows-1251.
        QTest::newRow("truncated utf8") << QByteArray("a\xd0") << QStringLiteral("aР");
        // In the fallback each byte becomes one character of its own, so the two bytes here give
        // two characters and the three bytes of the next row give three.
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << QStringLiteral("АЇ");
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QString::fromUtf16(u"н\u00a0Ђ");
    }
    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeLogText(bytes), text);
    }
};

QTEST_APPLESS_MAIN(TstTextCodec)
#include "tst_TextCodec.moc"

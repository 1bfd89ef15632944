/*
 * Checks that LineReader turns a file's raw bytes into numbered lines. Each line carries its text,
 * the file offset just past its end, and whether a line end closed it. splitsLines_data lists
 * inputs with the expected lines, offsets and the last line's finished flag. splitsLines writes
 * each input to a temporary file and reads it with two chunk sizes that must give the same result.
 * missingFileFails expects construction on an absent path to throw.
 */
#include "import/LineReader.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zarvum;

class TstLineReader : public QObject {
    Q_OBJECT
private slots:
    // Each endOffsets entry counts bytes from the file start up to and including that line's
    // terminator, so "ab\r\ncd\r\n" gives 4 and 8.
    void splitsLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QList<qint64>>("endOffsets");
        QTest::addColumn<bool>("lastFinished");

        using L = QList<QByteArray>;
        using O = QList<qint64>;
        QTest::newRow("lf") << QByteArray("ab\ncd\n") << L{"ab", "cd"} << O{3, 6} << true;
        QTest::newRow("cr lf") << QByteArray("ab\r\ncd\r\n") << L{"ab", "cd"} << O{4, 8} << true;
        // Empty lines are still returned: "\n" ends at 1, "\r\n" at 3, "x\n" at 5.
        QTest::newRow("empty lines") << QByteArray("\n\r\nx\n") << L{"", "", "x"} << O{1, 3, 5} << true;
        // A CR not followed by LF is removed from the text but still counted in offsets:
        // "a\rb\r\rc\r\n" is 8 bytes and yields "abc" ending at 8.
        QTest::newRow("lone cr dropped") << QByteArray("a\rb\r\rc\r\nd\n") << L{"abc", "d"} << O{8, 10} << true;
        // Without a final line end, the last line ends at the file size (5) and is reported
        // unfinished.
        QTest::newRow("unfinished last line") << QByteArray("ab\ncd") << L{"ab", "cd"} << O{3, 5} << false;
        // A trailing CR with no LF does not finish the line, yet its offset of 6 includes the CR.
        QTest::newRow("cr at the very end") << QByteArray("ab\ncd\r") << L{"ab", "cd"} << O{3, 6} << false;
        // Byte 26 ends the file only as the old DOS end-of-file mark: when
        // nothing but bytes 26 and line ends follow it. Anywhere else it is a
        // byte of its line, so text logged by anyone cannot end the file.
        QTest::newRow("ctrl-z inside a line is an ordinary byte") << QByteArray("ab\ncd\x1a"
                                                                                "ef\ngh\n")
                                                                  << L{"ab",
                                                                       "cd\x1a"
                                                                       "ef",
                                                                       "gh"}
                                                                  << O{3, 9, 12} << true;
        QTest::newRow("ctrl-z after a line end, text follows") << QByteArray("ab\n\x1a"
                                                                             "cd\n")
                                                               << L{"ab", "\x1a"
                                                                          "cd"}
                                                               << O{3, 7} << true;
        // The offset 5 stops before the mark, and the line the mark cuts counts as finished.
        QTest::newRow("ctrl-z mark cuts the last line") << QByteArray("ab\ncd\x1a") << L{"ab", "cd"} << O{3, 5} << true;
        // Bytes after the mark, line ends included, produce no lines and no offsets.
        QTest::newRow("ctrl-z mark with line ends and more marks")
            << QByteArray("ab\ncd\x1a\r\n\x1a\x1a\n") << L{"ab", "cd"} << O{3, 5} << true;
        QTest::newRow("ctrl-z mark after a line end") << QByteArray("ab\n\x1a") << L{"ab"} << O{3} << true;
        QTest::newRow("ctrl-z mark alone") << QByteArray("\x1a\n") << L{} << O{} << true;
        // Expected offsets are 3 for "ab", then 4 through 70003 for the 70000 empty lines before
        // the mark; the mark itself adds none.
        O longTail{3};
        for (qint64 i = 1; i <= 70000; ++i)
            longTail.append(3 + i);
        QTest::newRow("ctrl-z mark after line ends longer than a read block")
            << (QByteArray("ab\n") + QByteArray(70000, '\n') + "\x1a") << (L{"ab"} + L(70000, QByteArray())) << longTail
            << true;
        // With no lines, finished in splitsLines keeps its starting true, which is what this row
        // expects.
        QTest::newRow("empty file") << QByteArray() << L{} << O{} << true;
        QTest::newRow("line longer than a chunk")
            << (QByteArray(100, 'x') + "\r\ny\n") << L{QByteArray(100, 'x'), "y"} << O{102, 104} << true;
        // The text before the CR is 15 bytes long. With the 16-byte chunk the CR is therefore the
        // last byte of the first chunk and the LF opens the second, yet the pair must still end
        // one line at 17.
        QTest::newRow("cr lf split across chunks")
            << QByteArray("0123456789abcde\r\nz\n") << L{"0123456789abcde", "z"} << O{17, 19} << true;
        // Non-ASCII bytes come back unchanged; no text decoding is applied.
        QTest::newRow("cyrillic bytes kept raw")
            << QByteArray("\xc8\xe2\xe0\xed\n") << L{"\xc8\xe2\xe0\xed"} << O{5} << true;
    }
    // Line numbers must run 1, 2, 3 with no gaps. Only the finished flag of the last line read is
    // compared.
    void splitsLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QList<qint64>, endOffsets);
        QFETCH(bool, lastFinished);

        QTemporaryDir dir;
        const QString path = test::writeFile(dir, "a.log", bytes);
        // A tiny chunk makes every line cross chunk borders; a big one reads
        // the file at once. Both must give the same lines.
        for (const qint64 chunk : {qint64(16), qint64(1) << 20}) {
            LineReader reader(path, chunk);
            QList<QByteArray> got;
            QList<qint64> offsets;
            LogLine line;
            bool finished = true;
            qint64 number = 0;
            while (reader.next(line)) {
                QCOMPARE(line.number, ++number);
                got.append(line.bytes.toByteArray());
                offsets.append(line.endOffset);
                finished = line.finished;
            }
            QCOMPARE(got, lines);
            QCOMPARE(offsets, endOffsets);
            QCOMPARE(finished, lastFinished);
        }
    }

    // The one-argument constructor must throw a type derived from std::exception when the file
    // does not exist.
    void missingFileFails()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(std::exception, LineReader(dir.filePath("none.log")));
    }
};

// No application object is created; the tests need no event loop.
QTEST_APPLESS_MAIN(TstLineReader)
#include "tst_LineReader.moc"

/*
 * Checks the text that report pages show for sizes, costs and totals, and the parsers for prices,
 * stored sizes, month names and site lists, mostly as tables of input against exact expected text.
 * Russian and US English locales cover the comma and point decimal separators. Costs are checked
 * as a chain: a formatted cell is read back to integer thousandths, summed in a WideSum, and the
 * sum is formatted as a total. Parse failures are checked through the exact message errorOf
 * captures from the throwing call.
 */
#include "common/Error.h"
#include "reports/ReportFormat.h"
#include "reports/ReportSection.h"
#include "reports/Reports.h"
#include "reports/SqlFilter.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zarvum;
using zarvum::test::errorOf;

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

} // namespace

class TstReportFormat : public QObject {
    Q_OBJECT
private slots:
    // Megabytes are bytes over 1048576, shown with four decimals and right-aligned to 12
    // characters. For example, 129394 bytes is 0.12339973, shown as 0,1234, and 5 << 30 bytes is
    // exactly 5120.
    void megabytes_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero ru") << kRussian << qint64(0) << "      0,0000";
        QTest::newRow("half ru") << kRussian << qint64(524288) << "      0,5000";
        QTest::newRow("one ru") << kRussian << qint64(1048576) << "      1,0000";
        QTest::newRow("rounds to four decimals") << kRussian << qint64(129394) << "      0,1234";
        QTest::newRow("5 GB stays 64-bit") << kRussian << (qint64(5) << 30) << "   5120,0000";
        QTest::newRow("no group separator") << kRussian << qint64(1048576) * 12345 << "  12345,0000";
        QTest::newRow("zero point") << kEnglish << qint64(0) << "      0.0000";
        QTest::newRow("half point") << kEnglish << qint64(524288) << "      0.5000";
        QTest::newRow("one point") << kEnglish << qint64(1048576) << "      1.0000";
        // Halfway between two shown values: up, as the pages always rounded.
        QTest::newRow("halfway, even below") << kRussian << qint64(32768) << "      0,0313";
        QTest::newRow("halfway, odd below") << kRussian << qint64(98304) << "      0,0938";
        // (2^63 - 1) / 2^20 is 8796093022207.99999..., which rounds to ...208. At 18 characters it
        // overflows the width of 12 and gets no padding.
        QTest::newRow("largest size") << kRussian << std::numeric_limits<qint64>::max() << "8796093022208,0000";
        QTest::newRow("negative") << kRussian << qint64(-524288) << "     -0,5000";
    }
    void megabytes()
    {
        QFETCH(QLocale, locale);
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(formatMegabytes(bytes, locale), expected);
        // Below 2^53 bytes the exact text is the one of the double.
        if (qAbs(bytes) < (qint64(1) << 53))
            QCOMPARE(formatMegabytes(bytes, locale),
                     QString::asprintf("%12.4f", double(bytes) / 1048576.0).replace('.', locale.decimalPoint()));
    }

    void megabytesOfWideSums()
    {
        // Ten sizes of 999999999999999999 bytes: past 2^63, every digit right
        // (9536743164062,49999...).
        const WideSum ten = WideSum(999999999999999999LL) * 10;
        QCOMPARE(wideText(ten), QStringLiteral("9999999999999999990"));
        QCOMPARE(formatMegabytes(ten, kRussian), QStringLiteral("9536743164062,5000"));
        QCOMPARE(formatMegabytes(ten - 104858, kRussian), QStringLiteral("9536743164062,4000"));
        QCOMPARE(wideText(-ten), QStringLiteral("-9999999999999999990"));
        QCOMPARE(wideText(0), QStringLiteral("0"));
    }

    // A cost is megabytes times the price for the direction, shown with three decimals at a
    // minimum width of 6. For example, 5120 MB at 99,99 is 511948,800, and 129394 bytes at 1,00 is
    // 0,1234, shown as 0,123. Prices parse with either separator whatever the locale.
    void costByDirection_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("priceIn");
        QTest::addColumn<QString>("priceOut");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in takes the incoming price") << kRussian << " 1,50"
                                                     << " 3,00" << Direction::In << qint64(1048576) << " 1,500";
        QTest::newRow("out takes the outgoing price") << kRussian << " 1,50"
                                                      << " 3,00" << Direction::Out << qint64(1048576) << " 3,000";
        QTest::newRow("untouched price is zero") << kRussian << "  ,  "
                                                 << "  ,  " << Direction::In << qint64(123456789) << " 0,000";
        QTest::newRow("rounded to three decimals") << kRussian << " 1,00"
                                                   << "  ,  " << Direction::In << qint64(129394) << " 0,123";
        QTest::newRow("wider than six") << kRussian << "99,99"
                                        << "  ,  " << Direction::In << (qint64(5) << 30) << "511948,800";
        QTest::newRow("comma price, point locale") << kEnglish << " 1,50"
                                                   << "  ,  " << Direction::In << qint64(1048576) << " 1.500";
        QTest::newRow("point price, comma locale") << kRussian << "1.5"
                                                   << "  ,  " << Direction::In << qint64(1048576) << " 1,500";
        QTest::newRow("untouched, point locale") << kEnglish << "  ,  "
                                                 << "  ,  " << Direction::Out << qint64(1048576) << " 0.000";
    }
    void costByDirection()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, priceIn);
        QFETCH(QString, priceOut);
        QFETCH(Direction, direction);
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        ReportRequest request;
        request.priceIn = priceIn;
        request.priceOut = priceOut;
        Prices prices(request);
        const QString cost = formatCost(bytes, prices.forDirection(direction), locale);
        QCOMPARE(cost, expected);
        // What a total adds is the number the cell shows.
        QCOMPARE(qint64(costThousandths(cost)), qRound64(expected.trimmed().replace(',', '.').toDouble() * 1000));
    }

    void prices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("expected");
        // The untouched mask, blanks around a comma, counts as zero. Blanks alone without the
        // comma are rejected, as are blanks between digits, letters and a second separator.
        QTest::newRow("untouched field") << "  ,  " << true << 0.0;
        QTest::newRow("mask with comma") << " 1,50" << true << 1.5;
        QTest::newRow("two digits") << "12,05" << true << 12.05;
        QTest::newRow("point") << "0.75" << true << 0.75;
        QTest::newRow("comma without decimals") << " 2,  " << true << 2.0;
        QTest::newRow("decimals only") << "  ,25" << true << 0.25;
        // A sign and an exponent are accepted: -1,5e1 is -15.
        QTest::newRow("sign and exponent") << "-1,5e1" << true << -15.0;
        QTest::newRow("blank inside") << "1 ,5 " << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blanks only") << "   " << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("two separators") << "1,2,3" << false << 0.0;
    }
    void prices()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, expected);
        if (valid) {
            QCOMPARE(parsePrice(text), expected);
        } else {
            // The message quotes the rejected text as given.
            QCOMPARE(errorOf([&] { parsePrice(text); }),
                     QStringLiteral("Цена «%1» — не число. Укажите цену в рублях, например 1,50.").arg(text));
        }
    }

    void sizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("plain") << "1048576" << true << qint64(1048576);
        // 5368709120 is 5 << 30 and needs 64 bits; fractions and words are rejected.
        QTest::newRow("beyond 32 bits") << "5368709120" << true << qint64(5368709120);
        QTest::newRow("fraction") << "1.5" << false << qint64(0);
        QTest::newRow("word") << "abc" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
    }
    void sizes()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, expected);
        if (valid)
            QCOMPARE(parseSize(text), expected);
        else
            QCOMPARE(errorOf([&] { parseSize(text); }),
                     QStringLiteral("Размер «%1» в базе данных — не целое число. Загрузите журнал заново после очистки "
                                    "или исправьте "
                                    "значение в базе данных.")
                         .arg(text));
    }

    // The general form drops trailing zeros and a whole number's decimals. The two-decimal form
    // rounds half away from zero and is right-aligned to 9 characters.
    void totals_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("shownCosts");
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("twoDecimals");
        QTest::newRow("none") << kRussian << QStringList{} << "0"
                              << "     0,00";
        QTest::newRow("three decimals") << kRussian << QStringList{"12,345"} << "12,345"
                                        << "    12,35";
        QTest::newRow("sum of shown costs") << kRussian << QStringList{" 0,123", " 0,456"} << "0,579"
                                            << "     0,58";
        // 18 times 544 thousandths is 9792, shown as 9,792, or 9,79 with two decimals.
        QTest::newRow("eighteen equal costs") << kRussian << QStringList(18, " 0,544") << "9,792"
                                              << "     9,79";
        // 20000 × 1 plus 3000 × 17 thousandths is 71000, exactly 71. Integer thousandths keep the
        // 23000 additions exact.
        QTest::newRow("many small costs")
            << kRussian << QStringList(20000, " 0,001") + QStringList(3000, " 0,017") << "71"
            << "    71,00";
        QTest::newRow("whole") << kRussian << QStringList{" 4,000", " 3,000"} << "7"
                               << "     7,00";
        QTest::newRow("trailing zero dropped") << kRussian << QStringList{"13,500"} << "13,5"
                                               << "    13,50";
        QTest::newRow("half rounds away from zero") << kRussian << QStringList{" 0,125"} << "0,125"
                                                    << "     0,13";
        QTest::newRow("negative price") << kRussian << QStringList{"-0,125", "-1,000"} << "-1,125"
                                        << "    -1,13";
        QTest::newRow("large") << kRussian << QStringList{"123456,789"} << "123456,789"
                               << "123456,79";
        // Three times 9223372036854775807 thousandths is 27670116110564327421, past qint64, so the
        // total needs WideSum.
        QTest::newRow("past 2^63 thousandths")
            << kRussian << QStringList(3, "9223372036854775,807") << "27670116110564327,421"
            << "27670116110564327,42";
        QTest::newRow("point locale") << kEnglish << QStringList{"12.345"} << "12.345"
                                      << "    12.35";
    }
    void totals()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, shownCosts);
        QFETCH(QString, general);
        QFETCH(QString, twoDecimals);
        WideSum total = 0;
        for (const QString& cost : shownCosts)
            total += costThousandths(cost);
        QCOMPARE(formatGeneral(total, locale), general);
        QCOMPARE(formatTotalCost(total, locale), twoDecimals);
    }

    void months_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        // Month numbers outside 1 to 12 give an empty name and an empty pattern; 0 and 13 are the
        // nearest such numbers.
        QTest::newRow("0") << 0 << ""
                           << "";
        QTest::newRow("1") << 1 << "Январь"
                           << "Jan/";
        QTest::newRow("9") << 9 << "Сентябрь"
                           << "Sep/";
        QTest::newRow("12") << 12 << "Декабрь"
                            << "Dec/";
        QTest::newRow("13") << 13 << ""
                            << "";
    }
    void months()
    {
        QFETCH(int, month);
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QCOMPARE(monthNameRu(month), name);
        QCOMPARE(monthLogPattern(month), pattern);
    }

    void siteItems_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("two items") << "a;b;" << QStringList{"a", "b"};
        // Only items ended by ; are kept, so text with no ; at all yields nothing.
        QTest::newRow("text after the last ; ignored") << "a;b" << QStringList{"a"};
        QTest::newRow("empty items dropped") << "a;;" << QStringList{"a"};
        QTest::newRow("leading ;") << ";a;" << QStringList{"a"};
        // Items are trimmed of blanks and line breaks, and items left empty are dropped.
        QTest::newRow("across line breaks, trimmed") << " a ;\r\n b\r\n;\r\n" << QStringList{"a", "b"};
        QTest::newRow("percent kept") << "50%;" << QStringList{"50%"};
        QTest::newRow("no ;") << "http://a.com" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void siteItems()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, items);
        QCOMPARE(siteListItems(list), items);
    }
};

QTEST_GUILESS_MAIN(TstReportFormat)
#include "tst_ReportFormat.moc"

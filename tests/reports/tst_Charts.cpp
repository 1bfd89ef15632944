#include "reports/Charts.h"
#include "reports/Reports.h"
#include "store/Database.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

using namespace zarvum;

namespace {

void addWeb(Database& db, QDate day, const QString& user, const QString& site, qint64 size)
{
    test::insertWeb(db, day, "10.0.0.1", user, site + "/x", site, size);
}

void addMail(Database& db, int tip, QDate day, const QString& from, const QString& to, int count)
{
    test::insertMail(db, tip, day, from, to, 1000, "10.0.0.1", count);
}

// Twelve users (two beyond the ten of the chart), names with markup and a
// control character, days without traffic, a site on the exclusion list.
void fillWeb(Database& db)
{
    for (int u = 0; u < 12; ++u) {
        const QString user = u == 0   ? QStringLiteral("<b>&\"x\"</b>")
                             : u == 1 ? QStringLiteral("Иван\x01ов")
                                      : QStringLiteral("user%1").arg(u, 2, 10, QLatin1Char('0'));
        for (int d = 1; d <= 28; d += 1 + u % 3)
            addWeb(db, QDate(2007, 3, d), user, "http://a.com", qint64(1000 + u * 104857 + d * 7919));
    }
    addWeb(db, QDate(2007, 3, 5), "user05", "http://ads.com", 999999999);
    addWeb(db, QDate(2007, 4, 1), "user05", "http://a.com", 5555);
}

// Ten lines of 999999999999999999 bytes: one day's and one user's sum pass
// 2^63, which the engine's own Sum() cannot add.
void addHugeDay(Database& db)
{
    for (int i = 0; i < 10; ++i)
        addWeb(db, QDate(2007, 3, 7), "user07", "http://big.com", 999999999999999999);
}

void addHugeColumn()
{
    QTest::addColumn<bool>("huge");
    QTest::newRow("ordinary sums") << false;
    QTest::newRow("sums past 2^63") << true;
}

ReportRequest webRequest(Database& db)
{
    ReportRequest r;
    r.kind = LogKind::Web;
    r.start = QDate(2007, 3, 1);
    r.end = QDate(2007, 3, 31);
    r.users = selectionUsers(db, LogKind::Web, r.start, r.end);
    r.sections = {true, true, true, true};
    r.siteListActive = true;
    r.siteList = QStringLiteral("http://ads.com;");
    r.locale = QLocale(QLocale::Russian, QLocale::Russia);
    r.charts = true;
    return r;
}

// The bars of an SVG chart as its hover titles give them, in order.
QStringList barTitles(const QString& svg)
{
    QStringList titles;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("title"))
            titles << xml.readElementText();
    }
    if (xml.hasError())
        titles << QStringLiteral("XML error: ") + xml.errorString();
    return titles;
}

// "label: value" of each data row of a page's table: first cell and the
// cell at column.
QStringList tableRows(const QString& page, int column)
{
    QStringList rows;
    static const QRegularExpression row(QStringLiteral("<tr align=center>(.*?)</tr>"));
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>(?:<a [^>]*>)?(.*?)</td>"));
    for (const QRegularExpressionMatch& m : row.globalMatch(page)) {
        QStringList cells;
        for (const QRegularExpressionMatch& c : cell.globalMatch(m.captured(1)))
            cells << c.captured(1).trimmed();
        if (!cells.isEmpty() && !cells[0].contains(QStringLiteral("Итого")))
            rows << cells[0] + QStringLiteral(": ") + cells.value(column);
    }
    return rows;
}

} // namespace

class TstCharts : public QObject {
    Q_OBJECT
private slots:
    // The bars per day are the day totals of the month's day page (every
    // user checked, the period the whole month), read back from the SVG.
    void webDayBarsEqualTheDayPage_data() { addHugeColumn(); }
    void webDayBarsEqualTheDayPage()
    {
        QFETCH(bool, huge);
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        fillWeb(db);
        if (huge)
            addHugeDay(db);
        const ReportRequest r = webRequest(db);
        const QList<Chart> charts = summaryCharts(db, r);
        QCOMPARE(charts.size(), 2);
        QCOMPARE(charts[0].labels.size(), 31);

        QStringList expected;
        for (const QString& row : tableRows(buildDetailBody(db, r, Link{"8", "Mar/2007"}), 1))
            expected << QStringLiteral("%1: %2 МБ")
                            .arg(QDate(2007, 3, row.section(' ', 0, 0).toInt()).toString("dd.MM"),
                                 row.section(": ", 1));
        QStringList bars = barTitles(chartSvg(charts[0], r.locale));
        bars.removeIf(
            [](const QString& t) { return t.endsWith(QStringLiteral(": 0,0000 МБ")); }); // days without traffic
        QCOMPARE(bars, expected);
        if (huge)
            QVERIFY(charts[0].series[0].values[6] > WideSum(999999999999999999) * 10);
    }

    // The ten users are the first ten rows of the table of users, with the
    // same sizes; names with markup stay text.
    void topUsersAreTheFirstRowsOfTheUserTable_data() { addHugeColumn(); }
    void topUsersAreTheFirstRowsOfTheUserTable()
    {
        QFETCH(bool, huge);
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        fillWeb(db);
        if (huge)
            addHugeDay(db);
        ReportRequest r = webRequest(db);
        const QList<Chart> charts = summaryCharts(db, r);
        r.sections = {true, false, false, false};
        const QStringList rows = tableRows(buildSummaryBody(db, r), 1).mid(0, 10);
        QStringList bars = barTitles(chartSvg(charts[1], r.locale));
        for (QString& b : bars)
            b.chop(QStringLiteral(" МБ").size());
        QStringList expected;
        for (const QString& row : rows)
            expected << QString(row)
                            .replace(QLatin1String("&lt;"), QLatin1String("<"))
                            .replace(QLatin1String("&gt;"), QLatin1String(">"))
                            .replace(QLatin1String("&quot;"), QLatin1String("\""))
                            .replace(QLatin1String("&amp;"), QLatin1String("&"))
                            .replace(QChar(1), QLatin1Char('?'));
        QCOMPARE(bars, expected);
        QCOMPARE(bars.size(), 10);
        if (huge)
            QCOMPARE(charts[1].labels.front(), QStringLiteral("user07"));
    }

    void mailBarsAreLettersPerDayInAndOut()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        addMail(db, 1, QDate(2007, 3, 1), "ext@y", "alice@x", 2);
        addMail(db, 1, QDate(2007, 3, 1), "ext@y", "bob@x", 1);
        addMail(db, 2, QDate(2007, 3, 1), "alice@x", "ext@y", 4);
        addMail(db, 2, QDate(2007, 3, 3), "bob@x", "ext@y", 1);
        addMail(db, 2, QDate(2007, 3, 3), "carol@x", "ext@y", 7); // not checked
        ReportRequest r;
        r.kind = LogKind::Mail;
        r.start = QDate(2007, 3, 1);
        r.end = QDate(2007, 3, 3);
        r.users = {"alice@x", "bob@x"};
        const QList<Chart> charts = summaryCharts(db, r);
        QCOMPARE(charts.size(), 1);
        QCOMPARE(charts[0].series.size(), 2);
        QVERIFY(charts[0].series[0].values == (QList<WideSum>{3, 0, 0}));
        QVERIFY(charts[0].series[1].values == (QList<WideSum>{4, 0, 1}));
        QVERIFY(chartAxisTop(charts[0]) == 4);
        const QStringList bars = barTitles(chartSvg(charts[0], QLocale(QLocale::Russian, QLocale::Russia)));
        QCOMPARE(bars.size(), 6);
        QCOMPARE(bars[0], QStringLiteral("входящие, 01.03: 3 писем"));
        QCOMPARE(bars[1], QStringLiteral("исходящие, 01.03: 4 писем"));
    }

    void axisStepsAreRound_data()
    {
        QTest::addColumn<bool>("megabytes");
        QTest::addColumn<QString>("largest");
        QTest::addColumn<QString>("top");
        QTest::newRow("nothing") << false << "0"
                                 << "4";
        QTest::newRow("one letter") << false << "1"
                                    << "4";
        QTest::newRow("37 letters") << false << "37"
                                    << "40";
        QTest::newRow("41 letters") << false << "41"
                                    << "80";
        QTest::newRow("3 MB") << true << QString::number(3 * 1048576) << QString::number(4 * 1048576);
        QTest::newRow("a little") << true << "1000" << QString::number(4 * 104858); // a tenth of a megabyte, rounded
        // Ten lines of 999999999999999999 bytes on one day: steps of 5e13 MB.
        QTest::newRow("past 2^64") << true << "9999999999999999990"
                                   << "20971520000000000000";
    }
    void axisStepsAreRound()
    {
        QFETCH(bool, megabytes);
        QFETCH(QString, largest);
        QFETCH(QString, top);
        WideSum value = 0;
        for (const QChar digit : largest)
            value = value * 10 + digit.digitValue();
        Chart c;
        c.megabytes = megabytes;
        c.labels = {"a"};
        c.series = {{"s", "#000000", {value}, {"x"}}};
        QCOMPARE(wideText(chartAxisTop(c)), top);
    }

    // Labels under the bars stay apart: every one when there is room, every
    // few under many bars, and names too long for their bar alternate
    // between two lines, unless a legend takes the second line.
    void labelsDoNotRunIntoEachOther_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("seriesCount");
        QTest::addColumn<int>("every");
        QTest::addColumn<bool>("staggered");
        QStringList names, days31, days5;
        for (int i = 0; i < 10; ++i)
            names << QStringLiteral("kuznetsov%1").arg(i);
        for (int i = 1; i <= 31; ++i)
            days31 << QStringLiteral("%1.03").arg(i, 2, 10, QLatin1Char('0'));
        days5 = days31.mid(0, 5);
        QTest::newRow("ten user names") << names << 1 << 1 << true;
        QTest::newRow("ten short names") << QStringList(10, "ab") << 1 << 1 << false;
        QTest::newRow("five days") << days5 << 1 << 1 << false;
        QTest::newRow("31 days") << days31 << 1 << 3 << false;
        QTest::newRow("long names with a legend") << names << 2 << 1 << false;
    }
    void labelsDoNotRunIntoEachOther()
    {
        QFETCH(QStringList, labels);
        QFETCH(int, seriesCount);
        QFETCH(int, every);
        QFETCH(bool, staggered);
        Chart c;
        c.labels = labels;
        for (int s = 0; s < seriesCount; ++s)
            c.series.append({QStringLiteral("s%1").arg(s), "#000000", QList<WideSum>(labels.size(), 1),
                             QStringList(labels.size(), "1")});
        const ChartLabels placed = chartLabels(c);
        QCOMPARE(placed.every, every);
        QCOMPARE(placed.staggered, staggered);
        // The SVG writes the labels where the rule says: one line, or two.
        const QString svg = chartSvg(c, QLocale(QLocale::Russian, QLocale::Russia));
        QSet<QString> lines;
        const QRegularExpression label(QStringLiteral("<text x=\"[0-9.]+\" y=\"([0-9]+)\" text-anchor=\"middle\">"
                                                      "([^<]*)</text>"));
        for (auto m = label.globalMatch(svg); m.hasNext();) {
            const QRegularExpressionMatch found = m.next();
            if (labels.contains(found.captured(2)))
                lines.insert(found.captured(1));
        }
        QCOMPARE(lines.size(), staggered ? 2 : 1);
    }

    // The switch off leaves the page exactly as it was; on, the charts
    // come between the period line and the tables.
    void switchOffLeavesThePageAsItWas()
    {
        QTemporaryDir dir;
        Database db(dir.filePath("zedezi.mdb"));
        fillWeb(db);
        ReportRequest r = webRequest(db);
        const QString on = buildSummaryBody(db, r);
        r.charts = false;
        const QString off = buildSummaryBody(db, r);
        QVERIFY(!off.contains(QLatin1String("<img")));
        const qsizetype at = off.indexOf(QLatin1String("</B></div>")) + 10;
        QCOMPARE(on, off.left(at) + chartsMarkup(LogKind::Web) + off.mid(at));
        QVERIFY(on.contains(QLatin1String("<img src=\"chart-web-days.svg\"")));
    }
};

QTEST_GUILESS_MAIN(TstCharts)
#include "tst_Charts.moc"

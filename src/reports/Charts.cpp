/*
 * Builds the report's bar charts from the database and draws them as SVG. summaryCharts runs
 * per-day sums (web bytes, or incoming and outgoing letter counts) and a per-user traffic query,
 * and fills Chart values with matching display texts. chartAxisTop picks a rounded scale,
 * chartLayout turns values into bar rectangles and label positions inside the ChartFrame plot, and
 * chartSvg writes both out. chartsMarkup emits img tags named after the chart files, and
 * withChartsInside later swaps each tag's source for an inline data URL, so both must use the file
 * names summaryCharts gives.
 */
#include "reports/Charts.h"

#include "common/Direction.h"
#include "common/Html.h"
#include "reports/ReportFormat.h"
#include "reports/ReportSection.h"
#include "reports/SqlFilter.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace zarvum {

namespace {

constexpr qint64 kMegabyte = 1048576;

// Text for the SVG: escaped, and without control characters, which XML
// does not allow.
QString svgText(const QString& text)
{
    // Every character below 0x20, tab and newline included, becomes "?" before escaping, so "a\tb"
    // is written as "a?b".
    QString clean = text;
    for (QChar& c : clean) {
        if (c.unicode() < 0x20)
            c = QLatin1Char('?');
    }
    return htmlEscape(clean);
}

QString megabytesText(WideSum bytes, const QLocale& locale)
{
    // Trimmed so tooltip and value texts carry no surrounding blanks from the shared megabyte
    // format.
    return formatMegabytes(bytes, locale).trimmed();
}

QList<QDate> daysOf(const ReportRequest& r)
{
    // Each date from start to end inclusive; an invalid start or an end before the start gives an
    // empty list and so a chart with no places.
    QList<QDate> days;
    for (QDate d = r.start; d.isValid() && d <= r.end; d = d.addDays(1))
        days << d;
    return days;
}

QString dayLabel(QDate d)
{
    // Day and month only, e.g. 18 April gives "18.04"; the year is left out to keep axis labels
    // short.
    return d.toString(QStringLiteral("dd.MM"));
}

// Sums per day ("dd.mm.yyyy" of Datka) of one statement: of the counts in
// a column, or with sizes of the sizes as the tables sum them (sizeSum()).
QHash<QString, WideSum> sumsPerDay(Database& db, const QString& column, bool sizes, const QString& table,
                                   const SqlFilter& filter)
{
    // Keyed by the Datka text; a day with no rows is simply absent, and callers read it back
    // through value(), which yields a default-constructed sum.
    QHash<QString, WideSum> sums;
    const QString sum = sizes ? sizeSum(column, QStringLiteral("total"))
                              : QLatin1String("Sum(") + column + QLatin1String(") AS total");
    RowSet rs = db.select(QLatin1String("SELECT Datka, ") + sum + QLatin1String(" FROM ") + table +
                              filter.whereClause() + QLatin1String(" GROUP BY Datka"),
                          filter.binds);
    RowSetRows rows(rs);
    // Sizes are read through rows.size() and counts through rows.number(), matching how each kind
    // of total was selected above.
    while (rows.next())
        sums[rows.text(schema::Datka)] += sizes ? rows.size(QStringLiteral("total"))
                                                : rows.number(QStringLiteral("total"));
    return sums;
}

Chart::Series seriesOf(const QString& name, const QString& color, const QList<WideSum>& values,
                       const std::function<QString(WideSum)>& text)
{
    // valueTexts is built in the same order as values, so index i of both describes the bar of
    // place i.
    Chart::Series s{name, color, values, {}};
    for (WideSum v : values)
        s.valueTexts << text(v);
    return s;
}

} // namespace

QList<Chart> summaryCharts(Database& db, const ReportRequest& r)
{
    // labels runs parallel to days, so chart place i is day i of the period.
    const QList<QDate> days = daysOf(r);
    QStringList labels;
    for (QDate d : days)
        labels << dayLabel(d);
    const SqlFilter period = periodFilter(r.start, r.end);
    QList<Chart> charts;
    if (r.kind == LogKind::Web) {
        const SqlFilter filter = period && userFilter(schema::Users, r.users) && siteExclusion(r);
        const QHash<QString, WideSum> perDay = sumsPerDay(db, schema::Sizes, true, schema::http, filter);
        QList<WideSum> values;
        // The key must be built in the same "dd.MM.yyyy" form as Datka, or every day would read as
        // empty.
        for (QDate d : days)
            values << perDay.value(d.toString(QStringLiteral("dd.MM.yyyy")));
        const auto mb = [&](WideSum v) { return megabytesText(v, r.locale); };
        charts << Chart{QStringLiteral("chart-web-days.svg"),
                        QStringLiteral("Web трафик по дням"),
                        QStringLiteral("МБ"),
                        true,
                        labels,
                        {seriesOf(QStringLiteral("трафик"), QStringLiteral("#4488dd"), values, mb)}};

        // The first rows of the table of traffic by user: ordered by name,
        // then largest first with equal sizes in that order, as the table
        // does (the engine cannot order by a sum that may pass 2^63).
        Chart users{QStringLiteral("chart-web-users.svg"),
                    QStringLiteral("Десять пользователей с наибольшим трафиком"),
                    QStringLiteral("МБ"),
                    true,
                    {},
                    {}};
        std::vector<std::pair<WideSum, QString>> byUser;
        RowSet rs = db.select(QLatin1String("SELECT Users, ") + sizeSum(schema::Sizes, QStringLiteral("Sizes")) +
                                  QLatin1String(" FROM http") + filter.whereClause() +
                                  QLatin1String(" GROUP BY Users ORDER BY Users"),
                              filter.binds);
        RowSetRows rows(rs);
        while (rows.next())
            byUser.emplace_back(rows.size(QStringLiteral("Sizes")), rows.text(schema::Users));
        // stable_sort keeps the name order of the query among equal sums: A 5, B 9, C 5 becomes B,
        // A, C.
        std::stable_sort(byUser.begin(), byUser.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QList<WideSum> sizes;
        // At most ten users; fewer rows give a shorter chart.
        for (size_t i = 0; i < std::min<size_t>(10, byUser.size()); ++i) {
            users.labels << byUser[i].second;
            sizes << byUser[i].first;
        }
        users.series << seriesOf(QStringLiteral("трафик"), QStringLiteral("#4488dd"), sizes, mb);
        charts << users;
        return charts;
    }
    const auto letters = [](WideSum v) { return wideText(v); };
    // Incoming letters match the users as recipients (ToMail), outgoing ones as senders
    // (FromMail), each restricted to its direction by tip.
    const QHash<QString, WideSum> in = sumsPerDay(db, schema::Kolvo, false, schema::mail,
                                                  period && userFilter(schema::ToMail, r.users) &&
                                                      SqlFilter{QStringLiteral("tip = ?"), {int(Direction::In)}});
    const QHash<QString, WideSum> out = sumsPerDay(db, schema::Kolvo, false, schema::mail,
                                                   period && userFilter(schema::FromMail, r.users) &&
                                                       SqlFilter{QStringLiteral("tip = ?"), {int(Direction::Out)}});
    QList<WideSum> inValues, outValues;
    for (QDate d : days) {
        inValues << in.value(d.toString(QStringLiteral("dd.MM.yyyy")));
        outValues << out.value(d.toString(QStringLiteral("dd.MM.yyyy")));
    }
    charts << Chart{QStringLiteral("chart-mail-days.svg"),
                    QStringLiteral("Письма по дням"),
                    QStringLiteral("писем"),
                    false,
                    labels,
                    {seriesOf(QStringLiteral("входящие"), QStringLiteral("#4488dd"), inValues, letters),
                     seriesOf(QStringLiteral("исходящие"), QStringLiteral("#dd8844"), outValues, letters)}};
    return charts;
}

QString chartsMarkup(LogKind kind)
{
    // These names must equal the fileName of the charts summaryCharts builds for the same kind, or
    // withChartsInside finds no tag to replace.
    const QStringList files = kind == LogKind::Web ? QStringList{QStringLiteral("chart-web-days.svg"),
                                                                 QStringLiteral("chart-web-users.svg")}
                                                   : QStringList{QStringLiteral("chart-mail-days.svg")};
    QString out = QStringLiteral("<div align=center>");
    for (const QString& f : files)
        out += QStringLiteral("<img src=\"%1\" width=%2 height=%3><br>").arg(f).arg(kChartWidth).arg(kChartHeight);
    return out + QStringLiteral("</div>");
}

ChartLabels chartLabels(const Chart& chart)
{
    // Width of one place; the max with 1 keeps a chart without labels from dividing by zero.
    const double slot = double(ChartFrame::plotWidth) / std::max<int>(1, int(chart.labels.size()));
    ChartLabels out;
    // Shows every n-th label so that shown labels sit about 40 pixels apart: a slot of 15 gives
    // ceil(2.67) = 3, every third label.
    out.every = std::max(1, int(std::ceil(40.0 / slot)));
    // About 6.5 pixels a character at the labels' size; a second line is
    // taken only by a chart without a legend, which would sit there.
    qsizetype longest = 0;
    for (const QString& label : chart.labels)
        longest = std::max(longest, std::min<qsizetype>(label.size(), kChartLabelCharacters));
    // Example: with every label shown and a slot of 30, a five-character label "18.04" needs 32.5
    // > 26 pixels, so labels are staggered.
    out.staggered = out.every == 1 && chart.series.size() <= 1 && double(longest) * 6.5 > slot - 4;
    return out;
}

ChartLayout chartLayout(const Chart& chart)
{
    const int left = ChartFrame::left, top = ChartFrame::top, plotH = ChartFrame::plotHeight;
    const WideSum axisTop = chartAxisTop(chart);
    // At least one place and one series, so empty charts still give finite slot and bar widths.
    const int n = std::max<int>(1, int(chart.labels.size()));
    const int seriesCount = std::max<int>(1, int(chart.series.size()));
    const double slot = double(ChartFrame::plotWidth) / n;
    // The bars of one place share 80% of its slot, leaving 10% on each side, and are never
    // narrower than one pixel.
    const double barW = std::max(1.0, slot * 0.8 / seriesCount);
    const ChartLabels labels = chartLabels(chart);
    ChartLayout out;
    for (int i = 0; i < chart.labels.size(); ++i) {
        for (int s = 0; s < chart.series.size(); ++s) {
            // chartAxisTop is never below 4, so the division is defined; a series shorter than the
            // labels draws a bar of the default value there.
            const double barH = double(plotH) * double(chart.series[s].values.value(i)) / double(axisTop);
            // x steps past the slot's left margin and the bars of earlier series; y is measured
            // down from the plot's top so the bar rests on its bottom.
            out.bars.append({i, s, left + slot * i + slot * 0.1 + barW * s, top + plotH - barH, barW, barH});
        }
        // Places 0, every, 2·every, … get a label; the others stay unlabelled.
        if (i % labels.every == 0)
            out.labels.append({i, left + slot * i + slot / 2, labels.line(i)});
    }
    return out;
}

QString withChartsInside(const QString& page, const QList<Chart>& charts, const QLocale& locale)
{
    QString out = page;
    for (const Chart& chart : charts) {
        // Each chart's SVG is rendered in full and base64-encoded as UTF-8 for the data URL.
        const QByteArray data = chartSvg(chart, locale).toUtf8().toBase64();
        // Only the opening of a tag whose src is exactly the chart's file name is replaced; a page
        // without it is returned unchanged.
        out.replace(QStringLiteral("<img src=\"%1\"").arg(chart.fileName),
                    QStringLiteral("<img src=\"data:image/svg+xml;base64,%1\"").arg(QString::fromLatin1(data)));
    }
    return out;
}

WideSum chartAxisTop(const Chart& chart)
{
    WideSum largest = 0;
    for (const Chart::Series& s : chart.series) {
        for (WideSum v : s.values)
            largest = std::max(largest, v);
    }
    // Sizes step by tenths of a megabyte, rounded to whole bytes (a half
    // up), in whole numbers so that sums past 2^63 get an axis too.
    for (WideSum power = 1;; power *= 10) {
        for (int m : {1, 2, 5}) {
            const WideSum step = chart.megabytes ? (kMegabyte * m * power + 5) / 10 : m * power;
            if (4 * step >= largest)
                return 4 * step;
        }
    }
}

QString chartAxisText(const Chart& chart, WideSum value, const QLocale& locale)
{
    // Megabyte axes show one decimal; counts beyond qint64 fall back to wideText, since the locale
    // cannot format them.
    if (chart.megabytes)
        return locale.toString(double(value) / kMegabyte, 'f', 1);
    return value <= std::numeric_limits<qint64>::max() ? locale.toString(qint64(value)) : wideText(value);
}

QString chartSvg(const Chart& chart, const QLocale& locale)
{
    const int w = kChartWidth, h = kChartHeight;
    const int left = ChartFrame::left, top = ChartFrame::top;
    const int plotW = ChartFrame::plotWidth, plotH = ChartFrame::plotHeight;
    const WideSum axisTop = chartAxisTop(chart);
    const auto axisText = [&](WideSum v) { return chartAxisText(chart, v, locale); };

    QString svg = QStringLiteral(
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                      "font-family=\"DejaVu Sans, sans-serif\" font-size=\"11\">\n")
                      .arg(w)
                      .arg(h);
    svg += QStringLiteral("<rect width=\"%1\" height=\"%2\" fill=\"#ffffff\"/>\n").arg(w).arg(h);
    svg += QStringLiteral(
               "<text x=\"%1\" y=\"18\" text-anchor=\"middle\" font-weight=\"bold\" fill=\"#4488dd\">%2</text>\n")
               .arg(w / 2)
               .arg(svgText(chart.title));
    // Axis with five steps and the unit.
    for (int i = 0; i <= 4; ++i) {
        // i = 0 is the plot's bottom line and i = 4 its top, so grid lines run upward.
        const int y = top + plotH - plotH * i / 4;
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#dddddd\"/>")
                   .arg(left)
                   .arg(y)
                   .arg(left + plotW);
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>\n")
                   .arg(left - 4)
                   .arg(y + 4)
                   .arg(svgText(axisText(axisTop * i / 4)));
    }
    // The unit is rotated upright along the left edge, centred on the plot's height.
    svg += QStringLiteral("<text x=\"12\" y=\"%1\" transform=\"rotate(-90 12 %1)\" text-anchor=\"middle\">%2</text>\n")
               .arg(top + plotH / 2)
               .arg(svgText(chart.unit));

    const ChartLayout layout = chartLayout(chart);
    // Each label follows the bars of its place, as the file has always had it.
    const auto writeLabel = [&](const ChartLabel& label) {
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>\n")
                   .arg(label.centre, 0, 'f', 1)
                   .arg(top + plotH + 14 + label.line * ChartLabels::lineHeight)
                   .arg(svgText(chart.labels[label.label].left(kChartLabelCharacters)));
    };
    qsizetype nextLabel = 0;
    for (const ChartBar& bar : layout.bars) {
        // A label is written once the first bar of a later place comes; labels of the last places,
        // and all of them when there are no bars, are written after the loop.
        while (nextLabel < layout.labels.size() && layout.labels[nextLabel].label < bar.label)
            writeLabel(layout.labels[nextLabel++]);
        const Chart::Series& series = chart.series[bar.series];
        // The tooltip uses the full label, not the shortened one drawn under the axis; a missing
        // value text leaves it empty.
        QString tip = chart.labels[bar.label] + QStringLiteral(": ") + series.valueTexts.value(bar.label) +
                      QLatin1Char(' ') + chart.unit;
        // The series name is added only when a legend is drawn, so single-series tooltips stay
        // short.
        if (chart.series.size() > 1)
            tip = series.name + QStringLiteral(", ") + tip;
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" "
                              "data-value=\"%6\"><title>%7</title></rect>\n")
                   .arg(bar.x, 0, 'f', 1)
                   .arg(bar.y, 0, 'f', 1)
                   .arg(bar.width, 0, 'f', 1)
                   .arg(bar.height, 0, 'f', 1)
                   .arg(series.color)
                   .arg(wideText(series.values.value(bar.label)))
                   .arg(svgText(tip));
    }
    while (nextLabel < layout.labels.size())
        writeLabel(layout.labels[nextLabel++]);
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#000000\"/>\n")
               .arg(left)
               .arg(top + plotH)
               .arg(left + plotW);
    // The legend sits on the bottom row with entries 120 pixels apart, which is why chartLabels
    // staggers labels only for charts with at most one series.
    if (chart.series.size() > 1) {
        for (int s = 0; s < chart.series.size(); ++s) {
            const int x = left + 10 + s * 120;
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"10\" height=\"10\" fill=\"%3\"/><text x=\"%4\" "
                                  "y=\"%5\">%6</text>\n")
                       .arg(x)
                       .arg(h - 14)
                       .arg(chart.series[s].color)
                       .arg(x + 14)
                       .arg(h - 5)
                       .arg(svgText(chart.series[s].name));
        }
    }
    return svg + QStringLiteral("</svg>\n");
}

} // namespace zarvum

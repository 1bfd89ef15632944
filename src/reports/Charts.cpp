#include "reports/Charts.h"

#include "reports/ReportFormat.h"
#include "reports/SqlFilter.h"
#include "store/Database.h"
#include "viewer/Html.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zarvum {

namespace {

constexpr qint64 kMegabyte = 1048576;

// Text for the SVG: escaped, and without control characters, which XML
// does not allow.
QString svgText(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean) {
        if (c.unicode() < 0x20)
            c = QLatin1Char('?');
    }
    return htmlEscape(clean);
}

QString megabytesText(qint64 bytes, const QLocale& locale)
{
    return formatMegabytes(bytes, locale).trimmed();
}

QList<QDate> daysOf(const ReportRequest& r)
{
    QList<QDate> days;
    for (QDate d = r.start; d.isValid() && d <= r.end; d = d.addDays(1))
        days << d;
    return days;
}

QString dayLabel(QDate d)
{
    return d.toString(QStringLiteral("dd.MM"));
}

// Sums per day ("dd.mm.yyyy" of Datka) of one statement.
QHash<QString, qint64> sumsPerDay(Database& db, const QString& sum, const QString& table, const SqlFilter& filter)
{
    QHash<QString, qint64> sums;
    RowSet rs = db.select(QLatin1String("SELECT Datka, ") + sum + QLatin1String(" AS total FROM ") + table + filter.whereClause() + QLatin1String(" GROUP BY Datka"),
                          filter.binds);
    while (rs.next())
        sums[rs.text(QStringLiteral("Datka"))] += rs.number(QStringLiteral("total"));
    return sums;
}

Chart::Series seriesOf(const QString& name, const QString& color, const QList<qint64>& values, const std::function<QString(qint64)>& text)
{
    Chart::Series s{name, color, values, {}};
    for (qint64 v : values)
        s.valueTexts << text(v);
    return s;
}

} // namespace

QList<Chart> summaryCharts(Database& db, const ReportRequest& r)
{
    const QList<QDate> days = daysOf(r);
    QStringList labels;
    for (QDate d : days)
        labels << dayLabel(d);
    const SqlFilter period = periodFilter(r.start, r.end);
    QList<Chart> charts;
    if (r.kind == LogKind::Web) {
        const SqlFilter filter = period && userFilter(QStringLiteral("Users"), r.users) && siteExclusion(r);
        const QHash<QString, qint64> perDay = sumsPerDay(db, QStringLiteral("Sum(Sizes)"), QStringLiteral("http"), filter);
        QList<qint64> values;
        for (QDate d : days)
            values << perDay.value(d.toString(QStringLiteral("dd.MM.yyyy")));
        const auto mb = [&](qint64 v) { return megabytesText(v, r.locale); };
        charts << Chart{QStringLiteral("chart-web-days.svg"), QStringLiteral("Web трафик по дням"), QStringLiteral("МБ"), true, labels, {seriesOf(QStringLiteral("трафик"), QStringLiteral("#4488dd"), values, mb)}};

        // The first rows of the table of traffic by user.
        Chart users{QStringLiteral("chart-web-users.svg"), QStringLiteral("Десять пользователей с наибольшим трафиком"), QStringLiteral("МБ"), true, {}, {}};
        QList<qint64> sizes;
        RowSet rs = db.select(QStringLiteral("SELECT Users, Sum(Sizes) AS Sizes FROM http") + filter.whereClause() +
                                  QStringLiteral(" GROUP BY Users ORDER BY Sum(Sizes) DESC, Users LIMIT 10"),
                              filter.binds);
        while (rs.next()) {
            users.labels << rs.text(QStringLiteral("Users"));
            sizes << rs.number(QStringLiteral("Sizes"));
        }
        users.series << seriesOf(QStringLiteral("трафик"), QStringLiteral("#4488dd"), sizes, mb);
        charts << users;
        return charts;
    }
    const auto letters = [](qint64 v) { return QString::number(v); };
    const QHash<QString, qint64> in = sumsPerDay(db, QStringLiteral("Sum(Kolvo)"), QStringLiteral("mail"),
                                                 period && userFilter(QStringLiteral("ToMail"), r.users) && SqlFilter{QStringLiteral("tip = ?"), {1}});
    const QHash<QString, qint64> out = sumsPerDay(db, QStringLiteral("Sum(Kolvo)"), QStringLiteral("mail"),
                                                  period && userFilter(QStringLiteral("FromMail"), r.users) && SqlFilter{QStringLiteral("tip = ?"), {2}});
    QList<qint64> inValues, outValues;
    for (QDate d : days) {
        inValues << in.value(d.toString(QStringLiteral("dd.MM.yyyy")));
        outValues << out.value(d.toString(QStringLiteral("dd.MM.yyyy")));
    }
    charts << Chart{QStringLiteral("chart-mail-days.svg"), QStringLiteral("Письма по дням"), QStringLiteral("писем"), false, labels, {seriesOf(QStringLiteral("входящие"), QStringLiteral("#4488dd"), inValues, letters), seriesOf(QStringLiteral("исходящие"), QStringLiteral("#dd8844"), outValues, letters)}};
    return charts;
}

QString chartsMarkup(LogKind kind)
{
    const QStringList files = kind == LogKind::Web ? QStringList{QStringLiteral("chart-web-days.svg"), QStringLiteral("chart-web-users.svg")}
                                                   : QStringList{QStringLiteral("chart-mail-days.svg")};
    QString out = QStringLiteral("<div align=center>");
    for (const QString& f : files)
        out += QStringLiteral("<img src=\"%1\" width=%2 height=%3><br>").arg(f).arg(kChartWidth).arg(kChartHeight);
    return out + QStringLiteral("</div>");
}

qint64 chartAxisTop(const Chart& chart)
{
    qint64 largest = 0;
    for (const Chart::Series& s : chart.series) {
        for (qint64 v : s.values)
            largest = std::max(largest, v);
    }
    // Sizes step by tenths of a megabyte, rounded to whole bytes.
    const double unit = chart.megabytes ? kMegabyte / 10.0 : 1.0;
    for (double power = 1;; power *= 10) {
        for (int m : {1, 2, 5}) {
            const qint64 step = qint64(std::llround(unit * power * m));
            if (4 * step >= largest)
                return 4 * step;
        }
    }
}

QString chartAxisText(const Chart& chart, qint64 value, const QLocale& locale)
{
    return chart.megabytes ? locale.toString(double(value) / kMegabyte, 'f', 1) : locale.toString(value);
}

QString chartSvg(const Chart& chart, const QLocale& locale)
{
    const int w = kChartWidth, h = kChartHeight;
    const int left = 70, right = 10, top = 30, bottom = 40;
    const int plotW = w - left - right, plotH = h - top - bottom;
    const qint64 axisTop = chartAxisTop(chart);
    const auto axisText = [&](qint64 v) { return chartAxisText(chart, v, locale); };

    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                                 "font-family=\"DejaVu Sans, sans-serif\" font-size=\"11\">\n")
                      .arg(w)
                      .arg(h);
    svg += QStringLiteral("<rect width=\"%1\" height=\"%2\" fill=\"#ffffff\"/>\n").arg(w).arg(h);
    svg += QStringLiteral("<text x=\"%1\" y=\"18\" text-anchor=\"middle\" font-weight=\"bold\" fill=\"#4488dd\">%2</text>\n").arg(w / 2).arg(svgText(chart.title));
    // Axis with five steps and the unit.
    for (int i = 0; i <= 4; ++i) {
        const int y = top + plotH - plotH * i / 4;
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#dddddd\"/>").arg(left).arg(y).arg(left + plotW);
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>\n").arg(left - 4).arg(y + 4).arg(svgText(axisText(axisTop * i / 4)));
    }
    svg += QStringLiteral("<text x=\"12\" y=\"%1\" transform=\"rotate(-90 12 %1)\" text-anchor=\"middle\">%2</text>\n").arg(top + plotH / 2).arg(svgText(chart.unit));

    const int n = std::max<int>(1, int(chart.labels.size()));
    const int seriesCount = std::max<int>(1, int(chart.series.size()));
    const double slot = double(plotW) / n;
    const double barW = std::max(1.0, slot * 0.8 / seriesCount);
    const int labelEvery = std::max(1, int(std::ceil(40.0 / slot)));
    for (int i = 0; i < chart.labels.size(); ++i) {
        for (int s = 0; s < chart.series.size(); ++s) {
            const Chart::Series& series = chart.series[s];
            const qint64 v = series.values.value(i);
            const double barH = double(plotH) * double(v) / double(axisTop);
            const double x = left + slot * i + slot * 0.1 + barW * s;
            QString tip = chart.labels[i] + QStringLiteral(": ") + series.valueTexts.value(i) + QLatin1Char(' ') + chart.unit;
            if (chart.series.size() > 1)
                tip = series.name + QStringLiteral(", ") + tip;
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" data-value=\"%6\"><title>%7</title></rect>\n")
                       .arg(x, 0, 'f', 1)
                       .arg(top + plotH - barH, 0, 'f', 1)
                       .arg(barW, 0, 'f', 1)
                       .arg(barH, 0, 'f', 1)
                       .arg(series.color)
                       .arg(v)
                       .arg(svgText(tip));
        }
        if (i % labelEvery == 0) {
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>\n")
                       .arg(left + slot * i + slot / 2, 0, 'f', 1)
                       .arg(top + plotH + 14)
                       .arg(svgText(chart.labels[i].left(12)));
        }
    }
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#000000\"/>\n").arg(left).arg(top + plotH).arg(left + plotW);
    if (chart.series.size() > 1) {
        for (int s = 0; s < chart.series.size(); ++s) {
            const int x = left + 10 + s * 120;
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"10\" height=\"10\" fill=\"%3\"/><text x=\"%4\" y=\"%5\">%6</text>\n")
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

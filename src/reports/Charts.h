#pragma once

#include "reports/ReportFormat.h"
#include "reports/ReportRequest.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zarvum {

class Database;

// One chart of a summary page: bars over labels, one series or two side by
// side. Values are whole numbers (bytes or letters), as wide as the tables'
// sums; valueTexts are written as the page's tables write them.
struct Chart {
    struct Series {
        QString name;  // for the legend ("входящие")
        QString color; // "#4488dd"
        QList<WideSum> values;
        QStringList valueTexts;
    };
    QString fileName; // "chart-web-days.svg": the image the page shows
    QString title;
    QString unit;           // the axis label ("МБ", "писем")
    bool megabytes = false; // values are bytes, shown in megabytes
    QStringList labels;
    QList<Series> series;
};

// Width and height in pixels every chart is drawn at.
constexpr int kChartWidth = 580;
constexpr int kChartHeight = 240;
// A label under a bar shows at most this many characters (the whole name is
// in the bar's tooltip).
constexpr int kChartLabelCharacters = 12;

// Where the plot sits inside a chart, the same in the SVG and in the window's
// picture so that both show the same chart.
struct ChartFrame {
    static constexpr int left = 70, right = 10, top = 30, bottom = 40;
    static constexpr int plotWidth = kChartWidth - left - right;
    static constexpr int plotHeight = kChartHeight - top - bottom;
};

// The charts of the summary page of a request: web, traffic per day of the
// period and the ten users with the most traffic; mail, letters per day, in
// and out. Computed with the same conditions and sums as the page's tables
// (period, checked users, sites that are not charged; sizes summed past
// 2^63), so the bars add up to their totals and the ten users are the first
// rows of the table of users. Throws Error as the page builders do.
QList<Chart> summaryCharts(Database& db, const ReportRequest& request);

// Which labels under the bars are written, and where, the same in the SVG
// and in the window's picture: every labelEvery-th, so that they are at
// least 40 pixels apart; when that leaves a label more characters than its
// slot holds (user names under ten bars), every other one a line lower.
struct ChartLabels {
    int every = 1;
    bool staggered = false;
    static constexpr int lineHeight = 13;
    // The line (0 or 1) of the label of bar i.
    int line(int i) const { return staggered ? i % 2 : 0; }
};
ChartLabels chartLabels(const Chart& chart);

// Where the bars and the labels under them go, computed once for the SVG and
// the window's picture alike.
struct ChartBar {
    int label = 0;  // the bar's place: its index in labels
    int series = 0; // its index in series
    double x = 0, y = 0, width = 0, height = 0;
};
struct ChartLabel {
    int label = 0;
    double centre = 0; // x of the middle of the label's bar place
    int line = 0;      // 0 or 1: see ChartLabels
};
struct ChartLayout {
    QList<ChartBar> bars;
    QList<ChartLabel> labels; // only the labels that are written
};
ChartLayout chartLayout(const Chart& chart);

// The markup that shows the charts of a log type at the top of a summary
// page: an image per chart, referring to its fileName.
QString chartsMarkup(LogKind kind);

// The chart as an SVG document: bars with their value on hover (a title per
// bar), the axis labelled in Russian with the tables' number format.
QString chartSvg(const Chart& chart, const QLocale& locale);

// The page with each chart's image carried inside it (an SVG data address in
// place of its fileName), for a page that has no folder for files beside it.
QString withChartsInside(const QString& page, const QList<Chart>& charts, const QLocale& locale);

// The value at the top of the axis: four equal steps, each a round number
// (1, 2 or 5 times a power of ten; of a tenth of a megabyte for sizes, at
// least 1), covering the largest value.
WideSum chartAxisTop(const Chart& chart);

// The text of an axis value: megabytes with one decimal, or a whole number,
// in the locale's format.
QString chartAxisText(const Chart& chart, WideSum value, const QLocale& locale);

} // namespace zarvum

#pragma once

#include "reports/Charts.h"

#include <QImage>
#include <QLocale>

namespace zarvum {

// The chart drawn with QPainter at kChartWidth x kChartHeight, for the report
// view, which shows images it is given as document resources (and prints
// them with the page). Same bars, axis and labels as chartSvg. pixelRatio:
// the screen's device pixels per point, so that the chart is drawn with every
// pixel of a scaled screen (150 %, 200 %) rather than enlarged and blurred; the
// image keeps its size in points.
QImage paintChart(const Chart& chart, const QLocale& locale, qreal pixelRatio = 1.0);

} // namespace zarvum

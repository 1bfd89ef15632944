#pragma once

#include "reports/Charts.h"

#include <QImage>
#include <QLocale>

namespace zarvum {

// The chart drawn with QPainter at kChartWidth x kChartHeight, for the report
// view, which shows images it is given as document resources (and prints
// them with the page). Same bars, axis and labels as chartSvg.
QImage paintChart(const Chart& chart, const QLocale& locale);

} // namespace zarvum

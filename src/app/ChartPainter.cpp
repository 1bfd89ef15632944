/*
 * Renders a Chart into an RGB32 image: a white background, a bold centred title, five grid lines
 * with axis values, the unit written upwards on the left, then the bars and labels placed by
 * chartLayout, a baseline, and a legend. The image holds w × pixelRatio by h × pixelRatio device
 * pixels, and its device pixel ratio is set, so all drawing below uses point coordinates.
 */
#include "app/ChartPainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zarvum {

QImage paintChart(const Chart& chart, const QLocale& locale, qreal pixelRatio)
{
    const int w = kChartWidth, h = kChartHeight;
    const int left = ChartFrame::left, top = ChartFrame::top;
    const int plotW = ChartFrame::plotWidth, plotH = ChartFrame::plotHeight;
    const WideSum axisTop = chartAxisTop(chart);
    const auto axisText = [&](WideSum v) { return chartAxisText(chart, v, locale); };

    QImage image(qRound(w * pixelRatio), qRound(h * pixelRatio), QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter p(&image);
    // Antialiasing stays off, so one-pixel grid lines and bar edges are not blurred across two
    // pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);

    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(QColor(0x44, 0x88, 0xdd));
    p.drawText(QRect(0, 4, w, 20), Qt::AlignHCenter | Qt::AlignVCenter, chart.title);
    p.setFont(font);

    for (int i = 0; i <= 4; ++i) {
        // i = 0 gives the baseline top + plotH and i = 4 gives top. Each line's label is axisTop ×
        // i / 4, so the values rise with the lines.
        const int y = top + plotH - plotH * i / 4;
        p.setPen(QColor(0xdd, 0xdd, 0xdd));
        p.drawLine(left, y, left + plotW, y);
        p.setPen(Qt::black);
        p.drawText(QRect(0, y - 8, left - 4, 16), Qt::AlignRight | Qt::AlignVCenter, axisText(axisTop * i / 4));
    }
    // Saved and restored so the rotation affects only the unit caption. The origin moves 12 points
    // in, at the plot's vertical middle, and −90° makes the text read upwards.
    p.save();
    p.translate(12, top + plotH / 2);
    p.rotate(-90);
    p.drawText(QRect(-50, -8, 100, 16), Qt::AlignCenter, chart.unit);
    p.restore();

    const ChartLayout layout = chartLayout(chart);
    for (const ChartBar& bar : layout.bars)
        p.fillRect(QRectF(bar.x, bar.y, bar.width, bar.height), QColor(chart.series[bar.series].color));
    p.setPen(Qt::black);
    for (const ChartLabel& label : layout.labels)
        p.drawText(QRectF(label.centre - 40, top + plotH + 4 + label.line * ChartLabels::lineHeight, 80, 14),
                   Qt::AlignHCenter | Qt::AlignTop, chart.labels[label.label].left(kChartLabelCharacters));
    p.setPen(Qt::black);
    p.drawLine(left, top + plotH, left + plotW, top + plotH);
    // A single series needs no legend. Entries start 10 in from the plot's left and lie 120 apart,
    // on the image's bottom line.
    if (chart.series.size() > 1) {
        for (int s = 0; s < chart.series.size(); ++s) {
            const int x = left + 10 + s * 120;
            p.fillRect(QRect(x, h - 14, 10, 10), QColor(chart.series[s].color));
            p.drawText(QRect(x + 14, h - 16, 100, 14), Qt::AlignLeft | Qt::AlignVCenter, chart.series[s].name);
        }
    }
    return image;
}

} // namespace zarvum

/*
 * Draws the heat map's legend: a title, a vertical colour bar from the top of the scale down to
 * its bottom with value labels beside it, and a swatch for empty cells. The widget itself only
 * stores the maximum. All drawing goes through the static Paint, so any painter can draw the same
 * legend. NeededWidth measures that same layout to size the widget. SetMaximum must be called
 * before the labels and the width follow new data.
 */
#include "app/HeatLegend.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "analysis/HeatScale.h"
#include "app/UiFont.h"

namespace dp::app {

namespace {

// Values are shown rounded to whole numbers, e.g. 12.6 as "13".
QString ValueText(double value) {
    return QString::number(value, 'f', 0);
}

}  // namespace

HeatLegend::HeatLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("图例"));
    setAccessibleName(QString::fromUtf8("颜色图例"));
    setFont(UiFont(11));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void HeatLegend::SetMaximum(double maxSum) {
    m_max = maxSum;
    // The width hint depends on the widest label, so the layout is asked to read it again.
    updateGeometry();
    setAccessibleDescription(
        QString::fromUtf8("颜色越亮付款数越多，最多 %1").arg(ValueText(maxSum)));
    update();
}

QSize HeatLegend::sizeHint() const {
    // The width is never under 56 pixels. The height is only a preference, since the size policy
    // lets it expand.
    return {std::max(56, NeededWidth(m_max, font())), 300};
}

QSize HeatLegend::minimumSizeHint() const {
    return {std::max(56, NeededWidth(m_max, font())), 120};
}

int HeatLegend::NeededWidth(double maxSum, const QFont& font) {
    const QFontMetrics metrics(font);
    // Bar inset, bar, tick and gap, as Paint lays them out.
    constexpr int kTextLeft = 2 + 14 + 5;
    // The title starts at the area's left edge, not at the label column, so only the part of it
    // that reaches past kTextLeft adds to the label width.
    int text = metrics.horizontalAdvance(QString::fromUtf8("付款数")) - kTextLeft;
    text = std::max(text, metrics.horizontalAdvance(QString::fromUtf8("无")));
    for (double value : HeatLegendValues(maxSum))
        text = std::max(text, metrics.horizontalAdvance(ValueText(value)));
    // Keeps 3 pixels spare on the right. E.g. a widest label of 30 px gives 21 + 30 + 3 = 54,
    // which the size hints raise to 56.
    return kTextLeft + text + 3;
}

void HeatLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter, rect(), m_max, font());
}

void HeatLegend::Paint(QPainter& painter, const QRect& area, double maxSum, const QFont& font) {
    painter.save();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int line = metrics.height();
    const int barWidth = 14;
    // Title, the bar (largest at the top), and an empty-cell swatch below.
    painter.setPen(Qt::black);
    const QRect title(area.left(), area.top(), area.width(), line);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("付款数"));
    // Half a line of space follows the title. The bottom keeps two and a half lines for the swatch
    // row and its spacing.
    const int barTop = area.top() + line + line / 2;
    const int barBottom = area.bottom() - 2 * line - line / 2;
    const int barLeft = area.left() + 2;
    // An area too short for a bar draws only the title and the swatch, with no labels.
    if (barBottom > barTop) {
        const int height = barBottom - barTop;
        for (int y = 0; y <= height; ++y) {
            // Row 0 at the top is position 1 and the last row is position 0. Each one-pixel line
            // gets its own colour.
            const double position = 1.0 - static_cast<double>(y) / height;
            painter.setPen(ToQColor(HeatColour(position)));
            painter.drawLine(barLeft, barTop + y, barLeft + barWidth - 1, barTop + y);
        }
        painter.setPen(Qt::black);
        // Starts far enough above the area that the first label is never skipped.
        int lastLabel = -1000;
        const std::vector<double> values = HeatLegendValues(maxSum);
        // From the top, so the largest value always gets its label.
        for (auto it = values.rbegin(); it != values.rend(); ++it) {
            const double position = HeatPosition(*it, maxSum);
            // E.g. a bar 200 pixels high and position 0.25 put the tick 50 pixels above the bar's
            // bottom.
            const int y = barBottom - static_cast<int>(std::lround(position * height));
            // A label closer than a line plus 2 pixels to the last drawn one would overlap it, so
            // it is skipped.
            if (y - lastLabel < line + 2)
                continue;
            lastLabel = y;
            painter.drawLine(barLeft + barWidth, y, barLeft + barWidth + 3, y);
            painter.drawText(QRect(barLeft + barWidth + 5, y - line / 2,
                                   area.right() - barLeft - barWidth - 5, line),
                             Qt::AlignLeft | Qt::AlignVCenter, ValueText(*it));
        }
    }
    const QRect swatch(barLeft, area.bottom() - line - line / 2, barWidth, line);
    painter.fillRect(swatch, ToQColor(EmptyCellColour()));
    painter.setPen(Qt::gray);
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(swatch.right() + 5, swatch.top(), area.right() - swatch.right() - 5, line),
        Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("无"));
    // Restores the caller's pen and font, because the painter may be shared with the rest of an
    // exported image.
    painter.restore();
}

}  // namespace dp::app

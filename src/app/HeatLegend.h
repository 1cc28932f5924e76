#pragma once
// The heat map's legend: the colour scale from the smallest to the largest
// sum with values beside it, and the neutral colour of an empty cell.
#include <QColor>
#include <QWidget>

#include "analysis/HeatScale.h"

namespace dp::app {

// A heat-scale colour as Qt paints it.
inline QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

class HeatLegend final : public QWidget {
    Q_OBJECT
  public:
    explicit HeatLegend(QWidget* parent = nullptr);

    void SetMaximum(double maxSum);
    double Maximum() const { return m_max; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Draws the legend into a rectangle of any painter (the window and the
    // exported image share it).
    static void Paint(QPainter& painter, const QRect& area, double maxSum, const QFont& font);
    // The width in which Paint cuts no label, the largest value's included.
    static int NeededWidth(double maxSum, const QFont& font);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double m_max = 0;
};

}  // namespace dp::app

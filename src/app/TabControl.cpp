#include "app/TabControl.h"

#include "app/CaptionTabBar.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <algorithm>

namespace dp::app {

TabControl::TabControl(QWidget* parent) : QTabWidget(parent) {
    setTabBar(new CaptionTabBar(this));
    // Every caption whole, without scroll arrows: the window is never
    // narrower than the six captions need.
    tabBar()->setUsesScrollButtons(false);
    tabBar()->setElideMode(Qt::ElideNone);
}

bool TabControl::event(QEvent* event) {
    // The control places its strip and pages itself. QTabWidget's own
    // placement, run on a layout request, would move them back and repaint
    // the whole control, whose placement here would then ask for a layout
    // again: a loop that kept the window busy at rest.
    if (event->type() == QEvent::LayoutRequest) {
        PlacePages();
        return QWidget::event(event);
    }
    const bool handled = QTabWidget::event(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        PlacePages();
    return handled;
}

void TabControl::resizeEvent(QResizeEvent* event) {
    QTabWidget::resizeEvent(event);
    PlacePages();
}

void TabControl::showEvent(QShowEvent* event) {
    QTabWidget::showEvent(event);
    PlacePages();
}

void TabControl::tabInserted(int index) {
    QTabWidget::tabInserted(index);
    PlacePages();
}

void TabControl::PlacePages() {
    // The control starts 7 pixels left of the window; the strip is moved in
    // so the first caption is not cut. Only a change is applied: setting a
    // place asks for nothing when it stays the same.
    constexpr int kStripInset = 9;
    QTabBar* bar = tabBar();
    const QSize strip = bar->sizeHint();
    const QRect stripPlace(kStripInset, 0, std::min(strip.width(), width() - kStripInset),
                           strip.height());
    if (bar->geometry() != stripPlace)
        bar->setGeometry(stripPlace);
    if (auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (stack->geometry() != rect())
            stack->setGeometry(rect());
        stack->lower();
    }
    bar->raise();
}

}  // namespace dp::app

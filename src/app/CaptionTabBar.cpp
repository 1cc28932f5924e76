#include "app/CaptionTabBar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace dp::app {

namespace {

// Room on each side of a caption's words.
constexpr int kCaptionMargin = 8;

}  // namespace

CaptionTabBar::CaptionTabBar(QWidget* parent) : QTabBar(parent) {}

QSize CaptionTabBar::tabSizeHint(int index) const {
    const QSize usual = QTabBar::tabSizeHint(index);
    const int words = fontMetrics().horizontalAdvance(tabText(index).trimmed());
    return {words + 2 * kCaptionMargin, usual.height()};
}

QSize CaptionTabBar::minimumTabSizeHint(int index) const {
    return tabSizeHint(index);
}

void CaptionTabBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    // The style draws the tab; the words go in its middle, whatever margins
    // the style would keep for a caption of the usual width.
    auto draw = [&](int index) {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        const QString words = option.text.trimmed();
        option.text.clear();
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        // The current tab's words sit as high as the style puts them.
        QRect room = option.rect;
        if (option.state & QStyle::State_Selected) {
            room.setBottom(room.bottom() -
                           style()->pixelMetric(QStyle::PM_TabBarTabShiftVertical, &option, this));
            room.setRight(room.right() -
                          style()->pixelMetric(QStyle::PM_TabBarTabShiftHorizontal, &option, this));
        }
        painter.drawItemText(room, Qt::AlignCenter | Qt::TextShowMnemonic, option.palette,
                             option.state & QStyle::State_Enabled, words, QPalette::WindowText);
    };
    // The current tab last, over its neighbours, as the style expects.
    for (int i = 0; i < count(); ++i) {
        if (i != currentIndex())
            draw(i);
    }
    if (currentIndex() >= 0)
        draw(currentIndex());
}

}  // namespace dp::app

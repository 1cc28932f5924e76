/*
 * Places the 标签1 label through Named, and on each Show sets both its text and the WindowText color
 * of its palette from the finished flag.
 */
#include "app/StateFlag.h"

#include "app/Named.h"
#include "app/QtText.h"

namespace dp::app {

StateFlag::StateFlag(QWidget* parent) : QLabel(parent) {
    Named(this, "标签1", QRect(735, 6, 64, 16));
}

void StateFlag::Show(bool finished) {
    setText(finished ? U("已结束") : U("未结束"));
    QPalette shown = palette();
    shown.setColor(QPalette::WindowText,
                   finished ? QColor(0x2e, 0x7d, 0x32) : QColor(0xb0, 0x60, 0x00));
    setPalette(shown);
}

}  // namespace dp::app

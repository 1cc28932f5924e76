#pragma once
// 标签1 beside the tab captions: whether the collection's work has ended.
#include <QLabel>

namespace dp::app {

class StateFlag final : public QLabel {
    Q_OBJECT
  public:
    explicit StateFlag(QWidget* parent);

    // "已结束" in green, or "未结束" in amber, so the state shows at a
    // glance from across the window.
    void Show(bool finished);
};

}  // namespace dp::app

#pragma once
#include <QTabBar>

namespace dp::app {

// A tab strip whose captions take the room of their words: the blanks the
// captions carry at their ends ("  【1】市场数据采集  ") are kept in the
// caption, which screen readers and the Alt+N keys read, but neither widen
// nor shift the tab, so six captions and the controls beside them fit the
// window at its smallest.
class CaptionTabBar final : public QTabBar {
    Q_OBJECT
  public:
    explicit CaptionTabBar(QWidget* parent = nullptr);

  protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace dp::app

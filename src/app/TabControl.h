#pragma once
#include <QTabWidget>

namespace dp::app {

// The tab control lays its pages over its whole area, tab strip included, so
// page controls take their places relative to the control itself, and the
// controls beside the captions (标签1, the stop button, "登录 Cookie") are its
// own children, in sight whichever page is shown.
class TabControl final : public QTabWidget {
    Q_OBJECT
  public:
    explicit TabControl(QWidget* parent = nullptr);

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void tabInserted(int index) override;

  private:
    void PlacePages();
};

}  // namespace dp::app

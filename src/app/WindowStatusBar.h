#pragma once
// The status bar at the window's foot: the running and the newest version,
// and a hint, in five parts of fixed widths.
#include <QStatusBar>
#include <QString>
#include <array>

class QLabel;

namespace dp::app {

class WindowStatusBar final : public QStatusBar {
    Q_OBJECT
  public:
    static constexpr int kParts = 5;

    explicit WindowStatusBar(QWidget* parent);

    // A part's text; empty for a part that does not exist.
    QString Text(int part) const;
    void SetText(int part, const QString& text);

  private:
    std::array<QLabel*, kParts> m_parts{};
};

}  // namespace dp::app

#pragma once
// The status bar at the window's foot: the running and the newest version,
// and a hint, in five parts of fixed widths; the page rule in use at the end.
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
    // The page rule in use, "页面规则：classic 2026-12-14", at the right end.
    QString RuleText() const;
    void ShowRuleInUse();

  private:
    std::array<QLabel*, kParts> m_parts{};
    QLabel* m_rule = nullptr;
};

}  // namespace dp::app

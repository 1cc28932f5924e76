#pragma once
// The status bar at the window's foot: the running and the newest version,
// and a hint, in five parts of fixed widths; the page rule in use at the end.
#include <QStatusBar>
#include <QString>
#include <array>
#include <vector>

class QLabel;

namespace dp::app {

// A cell of a row at the window's foot: the width its text needs and the
// least it may be given.
struct FootCell {
    int wanted = 0;
    int least = 0;
};

// The cells' widths in `room` pixels, `gap` between two, shared by what they
// show: while every text fits, each cell gets what it needs and the last the
// room left over; when they do not, each gets its least and the rest is
// shared in proportion to what each needs beyond it. Any number of cells.
std::vector<int> ShareFootRow(int room, int gap, const std::vector<FootCell>& cells);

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

#include "app/WindowStatusBar.h"

#include <QLabel>
#include <algorithm>
#include <numeric>

#include "app/QtText.h"
#include "cli/HostOptions.h"
#include "text/Version.h"

namespace dp::app {

namespace {

struct StatusPart {
    int width;
    const char* text;
};
constexpr std::array<StatusPart, WindowStatusBar::kParts> kStatusParts{{
    {65, "当前版本："},
    {80, kVersion},
    {65, "最新版本："},
    {110, ""},
    {450, "小提示：多次查询后若数据采集为空，说明淘宝屏蔽你的IP了，换个IP试下。"},
}};
constexpr int kTipPart = 4;
constexpr int kTipLeast = 120;

}  // namespace

WindowStatusBar::WindowStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (int i = 0; i < kParts; ++i) {
        auto* part = new QLabel(U(kStatusParts[i].text));
        part->setObjectName(QStringLiteral("状态条1_%1").arg(i));
        part->setAccessibleDescription(U("状态条1"));
        if (i == kTipPart) {
            // The tip gives way to the page rule on its right when the bar is
            // short of room (the opening size): never wider than its own
            // width, never narrower than its opening words; its tool tip
            // holds it whole.
            part->setMinimumWidth(kTipLeast);
            part->setMaximumWidth(kStatusParts[i].width);
            part->setToolTip(part->text());
        } else {
            part->setFixedWidth(kStatusParts[i].width);
        }
        part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The tip's stretch takes its width back whenever there is room.
        addWidget(part, i == kTipPart ? 1 : 0);
        m_parts[i] = part;
    }
    m_rule = new QLabel(this);
    m_rule->setObjectName(QStringLiteral("页面规则"));
    addPermanentWidget(m_rule);
    ShowRuleInUse();
}

QString WindowStatusBar::RuleText() const {
    return m_rule->text();
}

void WindowStatusBar::ShowRuleInUse() {
    // Unchanged text asks for no layout.
    const QString text = QString::fromStdString(cli::RuleInUseText());
    if (text == m_rule->text())
        return;
    m_rule->setText(text);
    m_rule->setAccessibleName(text);
}

std::vector<int> ShareFootRow(int room, int gap, const std::vector<FootCell>& cells) {
    std::vector<int> widths;
    if (cells.empty())
        return widths;
    const int count = static_cast<int>(cells.size());
    const int free = std::max(0, room - gap * (count - 1));
    int wanted = 0;
    int least = 0;
    for (const FootCell& cell : cells) {
        wanted += std::max(cell.wanted, cell.least);
        least += cell.least;
    }
    if (wanted <= free) {
        for (const FootCell& cell : cells)
            widths.push_back(std::max(cell.wanted, cell.least));
        widths.back() += free - wanted;
        return widths;
    }
    // Too narrow for every text: what lies above the least is shared in
    // proportion to each cell's want of it; the last takes the rounding.
    const long long above = std::max(0, free - least);
    const long long asked = wanted - least;
    int given = 0;
    for (const FootCell& cell : cells) {
        const long long want = std::max(cell.wanted, cell.least) - cell.least;
        const int width = cell.least + static_cast<int>(asked > 0 ? above * want / asked : 0);
        widths.push_back(width);
        given += width;
    }
    widths.back() += std::max(0, free - given);
    return widths;
}

QString WindowStatusBar::Text(int part) const {
    return part >= 0 && part < kParts ? m_parts[part]->text() : QString();
}

void WindowStatusBar::SetText(int part, const QString& text) {
    if (part >= 0 && part < kParts)
        m_parts[part]->setText(text);
}

}  // namespace dp::app

#include "app/WindowStatusBar.h"

#include <QLabel>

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

}  // namespace

WindowStatusBar::WindowStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (int i = 0; i < kParts; ++i) {
        auto* part = new QLabel(U(kStatusParts[i].text));
        part->setObjectName(QStringLiteral("状态条1_%1").arg(i));
        part->setAccessibleDescription(U("状态条1"));
        part->setFixedWidth(kStatusParts[i].width);
        part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        addWidget(part);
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
    m_rule->setText(QString::fromStdString(cli::RuleInUseText()));
    m_rule->setAccessibleName(m_rule->text());
}

QString WindowStatusBar::Text(int part) const {
    return part >= 0 && part < kParts ? m_parts[part]->text() : QString();
}

void WindowStatusBar::SetText(int part, const QString& text) {
    if (part >= 0 && part < kParts)
        m_parts[part]->setText(text);
}

}  // namespace dp::app

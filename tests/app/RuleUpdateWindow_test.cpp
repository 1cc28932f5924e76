// The window's page rules update: after the version check, a newer signed
// rule from the version host is installed and in use for the next press.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "SimWindowFixture.h"
#include "rules/BuiltInRuleTexts.h"
#include "rules/RuleBook.h"
#include "sim/SimRulesIndex.h"
#include "support/TempFolder.h"
#include "support/TestClock.h"
#include "update/RulesKeys.h"

namespace dp::tests {
namespace {

class RuleUpdateWindow : public SimWindowFixture {
  protected:
    void SetUp() override {
        RuleBook::Shared().Reset();
        SimWindowFixture::SetUp();
    }
    void TearDown() override {
        SimWindowFixture::TearDown();
        RuleBook::Shared().Reset();
    }
};

TEST_F(RuleUpdateWindow, TheVersionCheckIsFollowedByTheRulesUpdate) {
    std::string classic;
    for (const BuiltInRuleText& rule : BuiltInRuleTexts()) {
        if (std::string_view(rule.name) == "classic")
            classic = rule.json;
    }
    const std::string date = "\"date\": \"2026-12-14\"";
    ASSERT_NE(classic.find(date), std::string::npos);
    classic.replace(classic.find(date), date.size(), "\"date\": \"2026-12-30\"");
    sim::SimRulesIndex index(sim);
    index.Publish({{"classic", "2026-12-30", classic}});

    const std::filesystem::path data = NewTempFolder("dp-ruleswindow-");
    RemoveAfterWindow(data);
    // The simulator's key, as --demo trusts it.
    window->UseRuleUpdates(DefaultRulesTrust(true), data);
    TestClock clock(TestClock::Mode::Automatic);
    window->StartUpdateCheck();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return RuleBook::Shared().Active()->Label() == "classic 2026-12-30"; }, 20000));
    EXPECT_EQ(window->StatusText(3), U("已是最新版"));
    // The status bar names the rule now in use, without a press.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->RuleInUseText() == U("页面规则：classic 2026-12-30"); }, 20000))
        << window->RuleInUseText().toStdString();
    EXPECT_TRUE(std::filesystem::exists(data / "rules" / "classic.json"));
}

// A press whose search page only another rule reads switches the rule, and
// the status bar and the help page say so when the press has ended.
TEST_F(RuleUpdateWindow, ARuleSwitchedByAPressIsShownWhenItEnds) {
    ASSERT_TRUE(window->RuleInUseText().startsWith(U("页面规则：classic ")));
    sim.SetMarkup(sim::Markup::Api);
    TestClock clock(TestClock::Mode::Automatic);
    Find<QLineEdit>("编辑框1")->setText(U("dress"));
    QTest::mouseClick(Find<QPushButton>("按钮采集"), Qt::LeftButton);
    ASSERT_TRUE(WaitForFlag("已结束"));
    EXPECT_EQ(RuleBook::Shared().Active()->Name(), "h5api");
    EXPECT_TRUE(window->RuleInUseText().startsWith(U("页面规则：h5api ")))
        << window->RuleInUseText().toStdString();
    EXPECT_EQ(Find<QLabel>("页面规则说明")->text(), window->RuleInUseText());
}

}  // namespace
}  // namespace dp::tests

// The update check as the window starts it: its outcome in the status bar
// and the question box.
#include <QTest>
#include <chrono>

#include "SimWindowFixture.h"

namespace dp::tests {
namespace {

using UpdateCheckTest = SimWindowFixture;

TEST_F(UpdateCheckTest, ANewerVersionIsShownAndItsPageOpenedOnOk) {
    sim.SetVersionPage("<html><p>版本：3.5</p></html>");
    dialogs->SetNextAnswer(kMessageResultOk);
    const auto start = std::chrono::steady_clock::now();
    window->StartUpdateCheck();
    QTest::qWait(1500);
    EXPECT_EQ(window->StatusText(3), QString());  // nothing before the 2-second wait
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->openedUrls.isEmpty(); }, 20000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(window->StatusText(3), QStringLiteral("3.5"));
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, U("最新版已发布，是否更新"));
    EXPECT_EQ(dialogs->messages[0].title, U("更新提示"));
    EXPECT_EQ(dialogs->openedUrls[0].path(), QStringLiteral("/40.html"));
}

TEST_F(UpdateCheckTest, TheSameVersionSaysItIsTheNewest) {
    window->StartUpdateCheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->StatusText(3).isEmpty(); }, 20000));
    EXPECT_EQ(window->StatusText(3), U("已是最新版"));
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(UpdateCheckTest, ClosingDoesNotWaitForTheCheck) {
    sim.SetLatencyMs(sim::Endpoint::Version, 10000);
    window->StartUpdateCheck();
    QTest::qWait(100);
    const auto start = std::chrono::steady_clock::now();
    window->close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace dp::tests

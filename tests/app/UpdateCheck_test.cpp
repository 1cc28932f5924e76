// The update check as the window starts it: its outcome in the status bar
// and the question box.
#include <QTest>
#include <chrono>

#include "SimWindowFixture.h"
#include "support/TestClock.h"
#include "text/Clock.h"

namespace dp::tests {
namespace {

using UpdateCheckTest = SimWindowFixture;

TEST_F(UpdateCheckTest, ANewerVersionIsShownAndItsPageOpenedOnOk) {
    sim.SetVersionPage("<html><p>版本：3.5</p></html>");
    dialogs->SetNextAnswer(kMessageResultOk);
    TestClock clock;
    window->StartUpdateCheck();
    ASSERT_TRUE(clock.WaitForPendingWaits(1));
    clock.Advance(std::chrono::milliseconds(1999));
    // The check still waits out its 2 seconds: nothing asked, nothing shown.
    EXPECT_EQ(clock.PendingWaits(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->StatusText(3), QString());
    clock.Advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->openedUrls.isEmpty(); }, 20000));
    EXPECT_EQ(window->StatusText(3), QStringLiteral("3.5"));
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0].text, U("最新版已发布，是否更新"));
    EXPECT_EQ(dialogs->messages[0].title, U("更新提示"));
    EXPECT_EQ(dialogs->openedUrls[0].path(), QStringLiteral("/40.html"));
}

TEST_F(UpdateCheckTest, TheSameVersionSaysItIsTheNewest) {
    TestClock clock(TestClock::Mode::Automatic);
    window->StartUpdateCheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->StatusText(3).isEmpty(); }, 20000));
    EXPECT_EQ(window->StatusText(3), U("已是最新版"));
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

}  // namespace
}  // namespace dp::tests

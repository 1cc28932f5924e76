// The run's notification in the system tray: the balloon is shown, and the
// click the tray reports on it opens the report. The click is the message
// the tray sends to the notification's own window.
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <atomic>
#include <thread>

#include "watch/Notification.h"

namespace dp::tests {
namespace {

TEST(NotificationTray, AClickOnTheBalloonOpensTheReport) {
    std::atomic<bool> done{false};
    // Clicks as soon as the notification's window is there.
    std::thread tray([&] {
        while (!done) {
            if (const HWND window = FindWindowExW(HWND_MESSAGE, nullptr,
                                                  L"DelistPlannerWatchNotification", nullptr)) {
                PostMessageW(window, WM_APP + 1, 1, MAKELPARAM(NIN_BALLOONUSERCLICK, 1));
                return;
            }
            Sleep(20);
        }
    });
    std::string opened;
    const NotificationOutcome outcome =
        NotifyRun({"Delist Planner", "本周提醒：2件宝贝该换时段", "C:\\报告\\report.html"},
                  std::chrono::seconds(60), [&](const std::string& path) { opened = path; });
    done = true;
    tray.join();
    if (!outcome.shown)
        GTEST_SKIP() << "no system tray here: " << outcome.error;
    EXPECT_TRUE(outcome.clicked);
    EXPECT_EQ(opened, "C:\\报告\\report.html");
}

}  // namespace
}  // namespace dp::tests

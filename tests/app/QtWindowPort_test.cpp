// The window as the core's listener: calls from worker threads are carried
// out on the UI thread while the worker waits (a state change is posted), and
// a close releases every waiter.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "WindowFixture.h"
#include "app/QtWindowPort.h"
#include "text/Cp936.h"
#include "text/Version.h"

namespace dp::tests {
namespace {

using namespace std::chrono_literals;

using QtWindowPortTest = WindowFixture;
using app::QtWindowPort;

// Runs `fn` on a worker and keeps the UI thread's event loop turning until
// the worker is done.
template <class F>
auto OnWorker(F fn) {
    auto future = std::async(std::launch::async, std::move(fn));
    const bool done =
        QTest::qWaitFor([&] { return future.wait_for(0ms) == std::future_status::ready; }, 30000);
    EXPECT_TRUE(done) << "the worker did not end";
    return future.get();
}

TEST_F(QtWindowPortTest, WorkersReadAndWriteControlsThroughTheUiThread) {
    MakeWindow();
    QtWindowPort& port = *window->Port();
    OnWorker([&] {
        port.ShowNewestVersion("已是最新版");
        return 0;
    });
    EXPECT_EQ(window->StatusText(3), U("已是最新版"));
    EXPECT_EQ(OnWorker([&] { return port.RunningVersionText(); }), kVersion);
}

TEST_F(QtWindowPortTest, AStateChangeFromAWorkerShowsTheRunnersStateOnTheUiThread) {
    MakeWindow();
    QtWindowPort& port = *window->Port();
    window->Runner().RowsArrivedComplete();
    EXPECT_EQ(Find<QLabel>("标签1")->text(), U("已结束"));
    // A posted change that the runner's state has overtaken shows nothing.
    OnWorker([&] {
        port.StateChanged(PressState::Unfinished);
        return 0;
    });
    // The worker posted its change before it ended: deliver it.
    QCoreApplication::processEvents();
    EXPECT_EQ(Find<QLabel>("标签1")->text(), U("已结束"));
}

TEST_F(QtWindowPortTest, AWorkersMessageWaitsForItsAnswerWithoutBlockingTheWindow) {
    MakeWindow();
    dialogs->HoldMessages(true);
    QtWindowPort& port = *window->Port();
    auto answer = std::async(std::launch::async, [&] {
        return port.ShowMessage("最新版已发布，是否更新", "更新提示", kMessageOkCancelQuestion);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->HeldMessages() == 1; }));
    EXPECT_EQ(answer.wait_for(50ms), std::future_status::timeout);
    // The window still works while the box is open.
    Find<QLineEdit>("编辑框1")->setText(U("abc"));
    EXPECT_EQ(window->RequestOfChoices().keyword, "abc");
    dialogs->ReleaseHeld(kMessageResultOk);
    EXPECT_EQ(answer.get(), kMessageResultOk);
    EXPECT_EQ(dialogs->messages[0].title, U("更新提示"));
    EXPECT_EQ(dialogs->messages[0].buttons, kMessageOkCancelQuestion);
}

TEST_F(QtWindowPortTest, ClosingReleasesWaitingWorkersAndLaterCallsReturnAtOnce) {
    MakeWindow();
    dialogs->HoldMessages(true);
    std::shared_ptr<QtWindowPort> port = window->Port();
    std::atomic<int> result{-1};
    std::thread worker([port, &result] {
        result = port->ShowMessage("数据采集完毕!", "信息：", kMessageOk);
        // After the close nothing waits any more.
        port->StateChanged(PressState::Finished);
        (void)port->RunningVersionText();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->HeldMessages() == 1; }));
    window->close();
    worker.join();
    EXPECT_EQ(result.load(), kMessageResultCancel);
    EXPECT_TRUE(window->Runner().Closing());
    EXPECT_EQ(port->RunningVersionText(), "");
    EXPECT_EQ(port->ShowMessage("x", "y", kMessageOk), kMessageResultCancel);
}

TEST_F(QtWindowPortTest, WorkerCallsAfterTheWindowIsDestroyedReturnEmpty) {
    MakeWindow();
    std::shared_ptr<QtWindowPort> port = window->Port();
    window.reset();
    std::thread worker([port] {
        EXPECT_EQ(port->RunningVersionText(), "");
        port->StateChanged(PressState::Finished);
        EXPECT_EQ(port->ShowMessage("x", "y", kMessageOk), kMessageResultCancel);
    });
    worker.join();
}

}  // namespace
}  // namespace dp::tests

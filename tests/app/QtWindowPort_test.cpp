// The window as the core sees it: calls from worker threads are carried out
// on the UI thread while the worker waits, and a close releases every waiter.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "WindowFixture.h"
#include "model/Session.h"
#include "text/Cp936.h"
#include "text/Version.h"

namespace dp::tests {
namespace {

using namespace std::chrono_literals;

using QtWindowPortTest = WindowFixture;

// Runs `fn` on a worker and keeps the UI thread's event loop turning until
// the worker is done.
template <class F>
auto OnWorker(F fn) {
    auto future = std::async(std::launch::async, std::move(fn));
    while (future.wait_for(0ms) != std::future_status::ready)
        QTest::qWait(5);
    return future.get();
}

TEST_F(QtWindowPortTest, WorkersReadAndWriteControlsThroughTheUiThread) {
    MakeWindow();
    Find<QLineEdit>("编辑框1")->setText(U("连衣裙 女"));
    WindowPort& port = window->GetSession()->Window();
    EXPECT_EQ(OnWorker([&] { return port.KeywordText(); }), Gbk("连衣裙 女"));
    EXPECT_EQ(OnWorker([&] { return port.PagesChoiceText(); }), Gbk("前3页"));
    EXPECT_TRUE(OnWorker([&] { return port.WholeMarketSelected(); }));
    EXPECT_TRUE(OnWorker([&] { return port.PopularitySelected(); }));
    OnWorker([&] {
        port.SetFlagCaption(Gbk("已结束"));
        return 0;
    });
    EXPECT_EQ(Find<QLabel>("标签1")->text(), U("已结束"));
    EXPECT_EQ(OnWorker([&] { return port.FlagCaption(); }), Gbk("已结束"));
    OnWorker([&] {
        port.SetStatusText(kStatusNewestVersion, Gbk("已是最新版"));
        return 0;
    });
    EXPECT_EQ(window->StatusText(3), U("已是最新版"));
    EXPECT_EQ(OnWorker([&] { return port.StatusText(kStatusRunningVersion); }), kVersion);
}

TEST_F(QtWindowPortTest, AWorkersMessageWaitsForItsAnswerWithoutBlockingTheWindow) {
    MakeWindow();
    dialogs->HoldMessages(true);
    WindowPort& port = window->GetSession()->Window();
    auto answer = std::async(std::launch::async, [&] {
        return port.ShowMessage(Gbk("最新版已发布，是否更新"), Gbk("更新提示"),
                                kMessageOkCancelQuestion);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->HeldMessages() == 1; }));
    EXPECT_EQ(answer.wait_for(50ms), std::future_status::timeout);
    // The window still works while the box is open.
    Find<QLineEdit>("编辑框1")->setText(U("abc"));
    EXPECT_EQ(window->KeywordText(), U("abc"));
    dialogs->ReleaseHeld(kMessageResultOk);
    EXPECT_EQ(answer.get(), kMessageResultOk);
    EXPECT_EQ(dialogs->messages[0].title, U("更新提示"));
    EXPECT_EQ(dialogs->messages[0].buttons, kMessageOkCancelQuestion);
}

TEST_F(QtWindowPortTest, ClosingReleasesWaitingWorkersAndLaterCallsReturnAtOnce) {
    MakeWindow();
    dialogs->HoldMessages(true);
    std::shared_ptr<Session> session = window->GetSession();
    std::atomic<int> result{-1};
    std::thread worker([session, &result] {
        Session::ThreadScope scope(*session);
        result = session->Window().ShowMessage(Gbk("数据采集完毕!"), Gbk("信息："), kMessageOk);
        // After the close nothing waits any more.
        session->Window().SetFlagCaption(Gbk("已结束"));
        (void)session->Window().KeywordText();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->HeldMessages() == 1; }));
    window->close();
    worker.join();
    EXPECT_EQ(result.load(), kMessageResultCancel);
    EXPECT_TRUE(session->Closing());
    EXPECT_EQ(session->LiveThreads(), 0);
    EXPECT_EQ(session->Window().KeywordText(), "");
    EXPECT_EQ(session->Window().ShowMessage("x", "y", kMessageOk), kMessageResultCancel);
}

TEST_F(QtWindowPortTest, WorkerCallsAfterTheWindowIsDestroyedReturnEmpty) {
    MakeWindow();
    std::shared_ptr<Session> session = window->GetSession();
    window.reset();
    std::thread worker([session] {
        EXPECT_EQ(session->Window().KeywordText(), "");
        EXPECT_FALSE(session->Window().WholeMarketSelected());
        session->Window().RaiseFeedback(1);
        EXPECT_EQ(session->Window().ShowMessage("x", "y", kMessageOk), kMessageResultCancel);
    });
    worker.join();
}

}  // namespace
}  // namespace dp::tests

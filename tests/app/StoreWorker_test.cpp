// The history store's worker: jobs run in order on its own thread and their
// results come back on the UI thread to the object that asked, if it is still
// there; when it goes, every job it was given
// still runs (a save is never dropped) and the results are dropped.
#include "app/StoreWorker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <thread>
#include <vector>

namespace dp::tests {
namespace {

TEST(StoreWorker, JobsRunInOrderOffTheUiThreadAndAnswerOnIt) {
    app::StoreWorker worker;
    EXPECT_TRUE(worker.Idle());
    std::vector<int> ran;  // the worker thread's until the results are in
    std::vector<int> answered;
    std::thread::id jobThread;
    const std::thread::id uiThread = std::this_thread::get_id();
    for (int i = 0; i < 3; ++i) {
        worker.Run(&worker, [&, i](std::unique_ptr<CollectionStore>& store) {
            EXPECT_EQ(store, nullptr);  // none opened
            jobThread = std::this_thread::get_id();
            ran.push_back(i);
            return std::function<void()>([&, i] {
                EXPECT_EQ(std::this_thread::get_id(), uiThread);
                answered.push_back(i);
            });
        });
    }
    EXPECT_FALSE(worker.Idle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.Idle(); }, 10000));
    EXPECT_NE(jobThread, std::this_thread::get_id());
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(answered, (std::vector<int>{0, 1, 2}));
}

TEST(StoreWorker, GoingRunsEveryJobGivenAndDropsTheResults) {
    std::vector<int> ran;
    bool answered = false;
    {
        app::StoreWorker worker;
        for (int i = 0; i < 50; ++i) {
            worker.Run(&worker, [&, i](std::unique_ptr<CollectionStore>&) {
                ran.push_back(i);
                return std::function<void()>([&] { answered = true; });
            });
        }
    }  // goes at once, with jobs still queued
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), 50u);
    EXPECT_FALSE(answered);
}

TEST(StoreWorker, AResultWhoseRequesterWentIsDropped) {
    app::StoreWorker worker;
    auto page = std::make_unique<QObject>();
    bool answered = false;
    bool ran = false;
    worker.Run(page.get(), [&](std::unique_ptr<CollectionStore>&) {
        ran = true;
        return std::function<void()>([&] { answered = true; });
    });
    page.reset();  // the page closes before its answer comes back
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.Idle(); }, 10000));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace dp::tests

// The window's file jobs: an export is written on the job's own thread and
// told in order; a failure says why; one job at a time; a job whose helper
// goes is joined and its result dropped.
#include "app/BackgroundFileWork.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <future>
#include <memory>
#include <thread>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

// Makes a QString from UTF-8 text, so the Chinese literals compare as written.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

struct Heard {
    QStringList told;
    QStringList failed;
};

// The handlers keep heard by reference, so it must outlive work; each test declares heard first so
// it is destroyed last.
std::unique_ptr<app::BackgroundFileWork> Listened(Heard& heard) {
    auto work = std::make_unique<app::BackgroundFileWork>();
    QObject::connect(work.get(), &app::BackgroundFileWork::told,
                     [&heard](const QString& text) { heard.told << text; });
    QObject::connect(work.get(), &app::BackgroundFileWork::failed,
                     [&heard](const QString& text) { heard.failed << text; });
    return work;
}

TEST(BackgroundFileWork, AnExportIsWrittenOffTheUiThreadOneAtATime) {
    Heard heard;
    auto work = Listened(heard);
    std::promise<void> release;
    // Until release is set the job blocks on its thread, which keeps the work busy while the test
    // checks Busy and a second Export.
    std::shared_future<void> released = release.get_future().share();
    std::thread::id writer;
    ASSERT_TRUE(work->Export(
        U("/tmp/出口/a.csv"),
        [&writer, released] {
            writer = std::this_thread::get_id();
            released.wait();
            return ExportResult{true, {}};
        },
        U("已导出 3 行到 a.csv")));
    EXPECT_TRUE(work->Busy());
    // The start message names only the file, not its folder.
    EXPECT_EQ(heard.told, QStringList{U("正在导出 a.csv…")});
    // A second job waits for the first: refused, nothing told.
    EXPECT_FALSE(work->Export(
        U("b.csv"),
        [] {
            return ExportResult{true, {}};
        },
        U("b")));
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !work->Busy(); }, 10000));
    // The job ran on a thread other than the test's.
    EXPECT_NE(writer, std::this_thread::get_id());
    EXPECT_EQ(heard.told, (QStringList{U("正在导出 a.csv…"), U("已导出 3 行到 a.csv")}));
    EXPECT_TRUE(heard.failed.isEmpty());
}

TEST(BackgroundFileWork, AFailedExportSaysWhyAndWhere) {
    Heard heard;
    auto work = Listened(heard);
    ASSERT_TRUE(work->Export(
        U("/tmp/满/a.csv"),
        [] {
            return ExportResult{false, "磁盘已满"};
        },
        U("done")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !work->Busy(); }, 10000));
    // A failure still ends with a told line, and failed gets the full path followed by the reason
    // on its own line.
    EXPECT_EQ(heard.told, (QStringList{U("正在导出 a.csv…"), U("没有导出 a.csv")}));
    EXPECT_EQ(heard.failed, QStringList{U("导出失败：/tmp/满/a.csv\n磁盘已满")});
}

TEST(BackgroundFileWork, AHelperThatGoesJoinsItsJobAndDropsTheResult) {
    Heard heard;
    auto work = Listened(heard);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Start takes a job that returns a function to run afterwards; here that function fails the
    // test if it is ever called.
    ASSERT_TRUE(work->Start([released] {
        released.wait();
        return std::function<void()>([] { FAIL() << "a result after the helper went"; });
    }));
    release.set_value();
    work.reset();  // joins the thread
    // Processing the queued events delivers anything still waiting from the job, and neither the
    // result nor a failure arrives.
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.failed.isEmpty());
}

}  // namespace
}  // namespace dp::tests

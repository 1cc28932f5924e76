// The window and the batch command make the same plan from the same
// collection, profile, own items and clock: both run the one core for the
// own items (their lookups, the seller's analysis, the plan).
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SimWindowFixture.h"
#include "app/OwnItemsPage.h"
#include "app/QtText.h"
#include "batch/BatchRun.h"
#include "program/PressCollect.h"
#include "support/TestClock.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/PathText.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes, so the comparison at the end of the test checks every byte, line
// endings and encoding included.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class OwnItemsBatchTest : public SimWindowFixture {
  protected:
    void SetUp() override {
        SimWindowFixture::SetUp();
        // The folder is named by process id and emptied before use, so files from an earlier run
        // cannot match by accident.
        folder = fs::temp_directory_path() / ("dp_window_batch_" + std::to_string(ProcessId()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        SimWindowFixture::TearDown();
        fs::remove_all(folder);
    }

    // The batch's plan file for `keyword` with these own items.
    std::string BatchPlanFile(const std::string& keyword, const std::vector<OwnItem>& own) {
        batch::BatchPlan plan;
        plan.keywords = {keyword};
        // All three hosts point at the simulator, so the batch asks the same simulated marketplace
        // as the window.
        plan.endpoints.searchHost = plan.endpoints.serviceAHost = plan.endpoints.serviceBHost =
            sim.BaseUrl();
        plan.outDir = folder / "batch";
        plan.useStore = false;
        plan.ownItems = own;
        // The inner scope ends the runner and its progress before the log they write to is closed.
        FILE* log = std::tmpfile();
        {
            batch::BatchProgress progress(log, false);
            batch::BatchRunner runner(plan, progress);
            EXPECT_EQ(runner.Run(), batch::kExitDone);
        }
        std::fclose(log);
        // The batch names its plan after the keyword, for example 连衣裙-plan.csv in outDir.
        return ReadBytes(plan.outDir / PathFromUtf8(keyword + "-plan.csv"));
    }

    // The clock is frozen at the fixture's creation, so the batch and the window plan from the
    // same now.
    const SystemTime now = ClockNow();
    ScopedClockOverride clock{[t = now] { return t; }};
    fs::path folder;
};

TEST_F(OwnItemsBatchTest, TheWindowAndTheBatchMakeTheSamePlan) {
    const std::string keyword = "连衣裙";
    // Three of the items the search lists, and one it does not.
    const auto listed = sim.SearchItems(keyword, 1, 1, 0);
    ASSERT_GE(listed.size(), 3u);
    // One item has no title, and one is not in the search.
    const std::vector<OwnItem> own = {{listed[0].id, listed[0].title, {}},
                                      {listed[2].id, {}, {}},
                                      {listed[1].id, listed[1].title, {}},
                                      {"620000000001", "半身裙 夏季", {}}};
    const std::string fromBatch = BatchPlanFile(keyword, own);
    ASSERT_FALSE(fromBatch.empty());

    // The window collects the same keyword first, so its analysis rests on the same collection as
    // the batch's.
    app::PressCollect(*window, U(keyword.c_str()));
    ASSERT_TRUE(WaitForFlag("已结束"));
    // Cleared so that the empty check after the export shows the export itself raised no box.
    dialogs->messages.clear();  // the collection's completion message
    QString list;
    for (const OwnItem& item : own)
        list += app::FromUtf8(item.itemId) +
                (item.title.empty() ? QString() : U("  ") + app::FromUtf8(item.title)) + U("\n");
    Find<QPlainTextEdit>("我的宝贝列表")->setPlainText(list);
    auto* lookUp = Find<QPushButton>("按钮查询我的宝贝");
    QTest::mouseClick(lookUp, Qt::LeftButton);
    // The button stays disabled while the lookups run, so its return means they ended.
    ASSERT_FALSE(lookUp->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookUp->isEnabled(); }, 60000));
    QTest::mouseClick(Find<QPushButton>("按钮生成计划"), Qt::LeftButton);
    const QString path = QString::fromStdString((folder / "window-plan.csv").string());
    dialogs->SetNextFileName(path);
    QTest::mouseClick(Find<QPushButton>("按钮导出计划"), Qt::LeftButton);
    ASSERT_TRUE(FileWorkDone());
    EXPECT_TRUE(dialogs->messages.isEmpty());
    // Equal bytes mean the window's plan file and the batch's plan file are identical.
    EXPECT_EQ(ReadBytes(path.toStdString()), fromBatch);
}

}  // namespace
}  // namespace dp::tests

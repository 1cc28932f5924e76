// `watch schedule`, `unschedule` and `status` in a scratch configuration
// folder, the scheduler's tools replaced: the user's real scheduler is never
// touched. The unit files pass systemd-analyze verify where it is installed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "BatchTestSupport.h"
#include "batch/BatchRun.h"
#include "batch/WatchRun.h"
#include "cli/BatchWords.h"
#include "store/CollectionStore.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

class WatchScheduleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cli::SetBatchLanguage(cli::Language::Chinese);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        saved = old ? old : "";
        ::setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        options.dataDir = (folder.Path() / "data").string();
    }
    void TearDown() override { ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1); }

    RunTool Tools(int code) {
        return [this, code](const std::vector<std::string>& argv) {
            std::string line;
            for (const std::string& word : argv)
                line += (line.empty() ? "" : " ") + word;
            calls.push_back(line);
            return code;
        };
    }
    std::filesystem::path Units() const { return folder.Path() / "systemd" / "user"; }

    ScratchFolder folder;
    std::string saved;
    batch::WatchOptions options;
    std::vector<std::string> calls;
};

TEST_F(WatchScheduleTest, AScheduleIsWrittenAndEnabledThenRemoved) {
    options.command = batch::WatchOptions::Command::Schedule;
    options.weekday = 1;
    options.hour = 9;
    options.minute = 30;
    EXPECT_EQ(batch::WatchScheduleMain(options, Tools(0)), batch::kExitDone);
    const std::string timer = ReadFileBytes(Units() / "delist-planner-watch.timer");
    EXPECT_NE(timer.find("OnCalendar=Mon *-*-* 09:30:00 Asia/Shanghai\n"), std::string::npos);
    EXPECT_NE(timer.find("Persistent=true\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(Units() / "delist-planner-watch.service"));
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "systemctl --user daemon-reload",
                         "systemctl --user enable --now delist-planner-watch.timer"}));
    EXPECT_EQ(InstalledSchedule(), (WeeklyTime{1, 9, 30}));

    calls.clear();
    options.command = batch::WatchOptions::Command::Unschedule;
    EXPECT_EQ(batch::WatchScheduleMain(options, Tools(0)), batch::kExitDone);
    EXPECT_FALSE(std::filesystem::exists(Units() / "delist-planner-watch.timer"));
    EXPECT_FALSE(std::filesystem::exists(Units() / "delist-planner-watch.service"));
    EXPECT_EQ(calls.front(), "systemctl --user disable --now delist-planner-watch.timer");
    EXPECT_EQ(InstalledSchedule(), std::nullopt);
}

TEST_F(WatchScheduleTest, WithoutAUserManagerTheFilesStayAndTheCrontabLineIsGiven) {
    options.command = batch::WatchOptions::Command::Schedule;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(batch::WatchScheduleMain(options, Tools(-1)), batch::kExitRunError);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::exists(Units() / "delist-planner-watch.timer"));
    EXPECT_NE(said.find("crontab -e"), std::string::npos) << said;
    EXPECT_NE(said.find("\n0 9 * * 1 '"), std::string::npos) << said;
}

TEST_F(WatchScheduleTest, StatusNamesTheNextAndTheLastRunWithItsDate) {
    options.command = batch::WatchOptions::Command::Schedule;
    ASSERT_EQ(batch::WatchScheduleMain(options, Tools(0)), batch::kExitDone);
    {
        auto opened = CollectionStore::Open(StoreFileIn(folder.Path() / "data"));
        ASSERT_TRUE(opened.store);
        // 2026-12-14 09:00 Beijing time.
        WatchRunRecord run{0,
                           1'797'210'000,
                           1'797'210'060,
                           batch::kExitDone,
                           "/r/report.html",
                           Gbk("本周提醒：2件宝贝该换时段")};
        ASSERT_TRUE(opened.store->SaveWatchRun(run, {}).ok);
    }
    options.command = batch::WatchOptions::Command::Status;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(batch::WatchScheduleMain(options, Tools(0)), batch::kExitDone);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("下次运行："), std::string::npos) << said;
    EXPECT_NE(said.find("（每周 星期一 09:00，北京时间）"), std::string::npos) << said;
    EXPECT_NE(said.find("上次运行：2026-12-14 09:00，完成；本周提醒：2件宝贝该换时段"),
              std::string::npos)
        << said;
}

TEST_F(WatchScheduleTest, TheUnitFilesPassSystemdAnalyzeVerify) {
    if (std::system("command -v systemd-analyze > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    options.command = batch::WatchOptions::Command::Schedule;
    ASSERT_EQ(batch::WatchScheduleMain(options, Tools(0)), batch::kExitDone);
    const std::string log = (folder.Path() / "verify.log").string();
    const std::string command =
        "systemd-analyze verify '" + (Units() / "delist-planner-watch.timer").string() + "' '" +
        (Units() / "delist-planner-watch.service").string() + "' > '" + log + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(log);
}

}  // namespace
}  // namespace dp::tests

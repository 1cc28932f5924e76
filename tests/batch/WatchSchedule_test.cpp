// `watch schedule`, `unschedule` and `status` in a scratch configuration
// folder, the scheduler's tools replaced: the user's real scheduler is never
// touched. The unit files pass systemd-analyze verify where it is installed,
// whatever the paths hold; a path the scheduler would read as syntax is
// refused, a refused schedule is never shown as set, and a unit the seller
// wrote is left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "BatchTestSupport.h"
#include "batch/BatchRun.h"
#include "batch/WatchSchedule.h"
#include "cli/BatchWords.h"
#include "store/CollectionStore.h"
#include "text/Clock.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

// The fixture points XDG_CONFIG_HOME at a scratch folder, so the unit files are read back from
// folder/systemd/user. WatchScheduleMain gets a fake tool runner that records systemctl command
// lines and copies what enable and disable do to the timer link, instead of touching the user's
// scheduler.
class WatchScheduleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Chinese, because the tests match the program's Chinese messages.
        cli::SetBatchLanguage(cli::Language::Chinese);
        // The previous value is kept so TearDown can put it back for the tests that run after this
        // one.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        saved = old ? old : "";
        ::setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
        // Each test starts with this data folder. A test that changes it, as
        // StatusNamesTheNextAndTheLastRunWithItsDate does, sets it back itself.
        options.dataDir = (folder.Path() / "data").string();
    }
    void TearDown() override {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        // Back to English, the language the other suites expect when they share the process.
        cli::SetBatchLanguage(cli::Language::English);
    }

    // systemctl as it acts on the unit folder: enable links the timer into
    // timers.target.wants, disable takes the link away. `verify` answers
    // systemd-analyze: -1 not installed, else its exit code; `real` runs it.
    RunTool Tools(int code, int verify = -1, bool realVerify = false) {
        // The lambda captures this, so it writes into calls, verified and verifyLog. It returns
        // the same code for every systemctl call, so one test can make all of them succeed or all
        // of them fail.
        return [this, code, verify, realVerify](const std::vector<std::string>& argv) {
            // The arguments are joined with single spaces so that a call compares as one command
            // line: {"systemctl", "--user", "daemon-reload"} becomes "systemctl --user
            // daemon-reload".
            std::string line;
            for (const std::string& word : argv)
                line += (line.empty() ? "" : " ") + word;
            // systemd-analyze calls are answered here and never pushed into calls, so the expected
            // call lists hold only systemctl lines.
            if (argv.front() == "systemd-analyze") {
                if (!realVerify)
                    return verify;
                // Output and errors go to verify.log, which the test prints when the check fails.
                const std::string log = (folder.Path() / "verify.log").string();
                std::string command = "systemd-analyze";
                for (size_t i = 1; i < argv.size(); ++i)
                    command += " '" + argv[i] + "'";
                verified = std::system((command + " > '" + log + "' 2>&1").c_str());
                verifyLog = ReadFileBytes(log);
                // The raw status from std::system stays in verified for the test to check. The
                // program sees only 0 or 1.
                return verified == 0 ? 0 : 1;
            }
            calls.push_back(line);
            const std::filesystem::path link =
                Units() / "timers.target.wants" / "delist-planner-watch.timer";
            // The link is made only when calls succeed and the line contains " enable ", the way
            // systemctl leaves its mark in timers.target.wants. A failing code leaves no link
            // behind.
            if (code == 0 && line.find(" enable ") != std::string::npos) {
                std::filesystem::create_directories(link.parent_path());
                std::filesystem::create_symlink(Units() / "delist-planner-watch.timer", link);
            }
            // std::filesystem::remove returns false on a missing link rather than throwing, so
            // disabling a timer that was never enabled is harmless.
            if (code == 0 && line.find(" disable ") != std::string::npos)
                std::filesystem::remove(link);
            return code;
        };
    }
    // The user unit folder under the scratch configuration home, where schedule writes the .timer
    // and .service files.
    std::filesystem::path Units() const { return folder.Path() / "systemd" / "user"; }
    // Runs status with tools that always succeed and returns what it printed. options.command
    // stays Status afterwards, so later code in the test sets the command again before its next
    // run.
    std::string Status() {
        options.command = batch::WatchOptions::Command::Status;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(batch::WatchScheduleMain(options, Tools(0)), batch::kExitDone);
        return ::testing::internal::GetCapturedStdout();
    }
    // Stays -1 until the real systemd-analyze has run.
    int verified = -1;
    std::string verifyLog;

    ScratchFolder folder;
    std::string saved;
    batch::WatchOptions options;
    // The systemctl command lines, in the order they were run.
    std::vector<std::string> calls;
};

// Weekday 1 at 09:30 must appear in the timer as "Mon" and 09:30:00 in Asia/Shanghai time, with
// Persistent=true. daemon-reload has to come before enable --now, and InstalledSchedule reads {1,
// 9, 30} back from the unit.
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

    // Cleared so that only unschedule's calls are checked, starting with disable --now.
    calls.clear();
    options.command = batch::WatchOptions::Command::Unschedule;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(batch::WatchScheduleMain(options, Tools(0)), batch::kExitDone);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(std::filesystem::exists(Units() / "delist-planner-watch.timer"));
    EXPECT_FALSE(std::filesystem::exists(Units() / "delist-planner-watch.service"));
    EXPECT_EQ(calls.front(), "systemctl --user disable --now delist-planner-watch.timer");
    EXPECT_EQ(InstalledSchedule(), std::nullopt);
    // Exactly what went: the timer stopped, and both files by name.
    EXPECT_NE(said.find("已取消每周运行：已停用计时器 delist-planner-watch.timer\n"),
              std::string::npos)
        << said;
    // Both deleted files are named in one line, joined by "、".
    EXPECT_NE(
        said.find("已取消每周运行：已删除：" + (Units() / "delist-planner-watch.timer").string() +
                  "、" + (Units() / "delist-planner-watch.service").string() + "\n"),
        std::string::npos)
        << said;

    // A second unschedule, with nothing left to remove, still exits with kExitDone and prints only
    // the line saying nothing was removed.
    options.command = batch::WatchOptions::Command::Unschedule;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(batch::WatchScheduleMain(options, Tools(0)), batch::kExitDone);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "本来就没有设置每周运行，没有删除任何东西\n");
}

// Every systemctl call returns -1 here. The timer file is still on disk, yet schedule exits with
// kExitRunError, InstalledSchedule finds nothing and status says the schedule is not set. A
// written but unenabled unit is never counted as set.
TEST_F(WatchScheduleTest, ARefusedSchedulerIsNeverShownAsSetAndGivesTheCrontabLines) {
    options.command = batch::WatchOptions::Command::Schedule;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(batch::WatchScheduleMain(options, Tools(-1)), batch::kExitRunError);
    // Stdout carries only the crontab lines, so they can be pasted as they are; the explanation
    // goes to stderr.
    const std::string pasted = ::testing::internal::GetCapturedStdout();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::exists(Units() / "delist-planner-watch.timer"));
    EXPECT_NE(said.find("每周运行没有设置"), std::string::npos) << said;
    EXPECT_NE(said.find("crontab -e"), std::string::npos) << said;
    // Lines of their own, to be pasted as they are: a comment, then the job
    // at this computer's time (here the test's zone).
    const WeeklyTime local = LocalWeeklyTime({1, 9, 0}, UnixNow());
    const std::string job = std::to_string(local.minute) + " " + std::to_string(local.hour) +
                            " * * " + std::to_string(local.weekday % 7) + " '";
    EXPECT_EQ(pasted.rfind("# Delist Planner weekly watch: 星期一 09:00 Beijing time = ", 0), 0u)
        << pasted;
    EXPECT_NE(pasted.find("\n" + job), std::string::npos) << pasted;
    EXPECT_NE(pasted.find("' watch run --data-dir '"), std::string::npos) << pasted;
    // The output ends with a newline, so a pasted job is a complete line.
    EXPECT_EQ(pasted.back(), '\n');

    EXPECT_EQ(InstalledSchedule(), std::nullopt);
    const std::string status = Status();
    EXPECT_EQ(status.find("下次运行"), std::string::npos) << status;
    EXPECT_EQ(status.find("已设置"), std::string::npos) << status;
    EXPECT_NE(status.find("每周运行：没有设置。"), std::string::npos) << status;
    // Status repeats the same job line for a schedule that is not set.
    EXPECT_NE(status.find("\n" + job), std::string::npos) << status;
}

TEST_F(WatchScheduleTest, APathTheSchedulerWouldReadAsSyntaxIsRefusedAndNothingWritten) {
    // Every path is refused the same way, before any unit file is written or any systemctl call is
    // made.
    const char* const paths[] = {"/d/a\nExecStart=/bin/sh -c evil", "/d/a\r* * * * * evil",
                                 "/d/\x1b]0;x\x07", "/d/\xff"};
    options.command = batch::WatchOptions::Command::Schedule;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        options.dataDir = path;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(batch::WatchScheduleMain(options, Tools(0)), batch::kExitBadOption);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("每周运行没有设置：路径 "), std::string::npos) << said;
        EXPECT_NE(said.find("里有换行或其他控制字符"), std::string::npos) << said;
        // One line: the path's control characters written out.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        EXPECT_FALSE(std::filesystem::exists(Units() / "delist-planner-watch.service"));
        // calls stays empty across all four paths, so none of them reached systemctl.
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(WatchScheduleTest, QuotesDollarsPercentsAndBackslashesPassSystemdAnalyzeVerify) {
    if (std::system("command -v systemd-analyze > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    // Single and double quotes, percent signs, ${HOME}, $USER, %h and a backslash, all of which
    // the unit file syntax would otherwise read.
    const std::string hostile = "d/it's \"100%\" ${HOME} $USER %h \\x";
    options.dataDir = (folder.Path() / hostile).string();
    options.command = batch::WatchOptions::Command::Schedule;
    // This runs the real systemd-analyze on the written units, and verifyLog is shown if the run
    // fails.
    EXPECT_EQ(batch::WatchScheduleMain(options, Tools(0, 0, true)), batch::kExitDone) << verifyLog;
    EXPECT_EQ(verified, 0) << verifyLog;
    const std::string service = ReadFileBytes(Units() / "delist-planner-watch.service");
    // Nothing left for systemd to expand: its variables and specifiers doubled.
    for (const char* part : {"it's \\\"100%%\\\" ", "$${HOME} $$USER %%h \\\\x\"\n"})
        EXPECT_NE(service.find(part), std::string::npos) << part << "\n" << service;
    // The service also carries a start timeout of two hours.
    EXPECT_NE(service.find("\nTimeoutStartSec=2h\n"), std::string::npos) << service;
}

// systemd-analyze exits 1 here. The program reports the refusal, removes both unit files and never
// calls systemctl, and status then gives a reason in parentheses for the schedule not being set.
TEST_F(WatchScheduleTest, AUnitTheCheckerRefusesIsReportedAsAFailureAndTakenAway) {
    options.command = batch::WatchOptions::Command::Schedule;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(batch::WatchScheduleMain(options, Tools(0, 1)), batch::kExitRunError);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("每周运行没有设置：systemd 不接受这个计划（systemd-analyze verify "),
              std::string::npos)
        << said;
    EXPECT_FALSE(std::filesystem::exists(Units() / "delist-planner-watch.service"));
    EXPECT_FALSE(std::filesystem::exists(Units() / "delist-planner-watch.timer"));
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(Status().find("每周运行：没有设置（"), std::string::npos);
}

// A service file the program did not write is kept byte for byte. Schedule fails without writing
// the timer, and unschedule exits with kExitDone, changes nothing and names the file. Neither one
// calls systemctl.
TEST_F(WatchScheduleTest, AUnitTheSellerWroteIsLeftAloneBySchedulingAndUnscheduling) {
    std::filesystem::create_directories(Units());
    const std::string own = "[Unit]\nDescription=my own watch\n[Service]\nExecStart=/bin/true\n";
    std::ofstream(Units() / "delist-planner-watch.service") << own;
    options.command = batch::WatchOptions::Command::Schedule;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(batch::WatchScheduleMain(options, Tools(0)), batch::kExitRunError);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("delist-planner-watch.service 不是本程序写的"), std::string::npos) << said;
    EXPECT_EQ(ReadFileBytes(Units() / "delist-planner-watch.service"), own);
    EXPECT_FALSE(std::filesystem::exists(Units() / "delist-planner-watch.timer"));
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(Status().find("不是本程序写的，本程序不改动也不删除它"), std::string::npos);

    options.command = batch::WatchOptions::Command::Unschedule;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(batch::WatchScheduleMain(options, Tools(0)), batch::kExitDone);
    const std::string removed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(removed, "没有改动（不是本程序写的）：" +
                           (Units() / "delist-planner-watch.service").string() + "\n");
    EXPECT_EQ(ReadFileBytes(Units() / "delist-planner-watch.service"), own);
    EXPECT_TRUE(calls.empty());
}

// Default options schedule Monday 09:00. The saved run finished 60 seconds after it started with
// kExitDone, which status shows as finished, followed by the run's findings text.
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
                           "本周提醒：2件宝贝该换时段"};
        ASSERT_TRUE(opened.store->SaveWatchRun(run, {}).ok);
    }
    const std::string said = Status();
    EXPECT_NE(said.find("每周运行：已设置。下次运行："), std::string::npos) << said;
    EXPECT_NE(said.find("（每周 星期一 09:00，北京时间）"), std::string::npos) << said;
    // The data folder passed to status is the scheduled one, so status says it is this folder.
    EXPECT_NE(said.find("计划运行使用的数据文件夹：" + (folder.Path() / "data").string() +
                        "（就是这里的数据文件夹）"),
              std::string::npos)
        << said;
    // Another folder shown: the scheduled run is not its.
    options.dataDir = (folder.Path() / "other").string();
    // The same status from another data folder warns that the keywords watched there will not run
    // on schedule.
    const std::string other = Status();
    EXPECT_NE(other.find("（不是这里的 " + (folder.Path() / "other").string() +
                         "：这里关注的关键词不会按时运行）"),
              std::string::npos)
        << other;
    // said was captured before the folder changed, so the check below reads the first status.
    options.dataDir = (folder.Path() / "data").string();
    EXPECT_NE(said.find("上次运行：2026-12-14 09:00，完成；本周提醒：2件宝贝该换时段"),
              std::string::npos)
        << said;
}

// The default units are checked by the real systemd-analyze verify, both files in one call, and it
// must exit with 0.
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

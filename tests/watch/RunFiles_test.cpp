// What a watch run writes is its own: the run folder is made by the run
// (a name already there, a link among them, is never entered), the lock file
// is never used through a link or another name, and a run without its store
// still leaves a report that says why.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>

#include "file/MakeFolders.h"
#include "support/TempFolder.h"
#include "text/DateTime.h"
#include "watch/RunFolder.h"
#include "watch/RunLock.h"
#include "watch/StoreRefusedReport.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

class RunFiles : public ::testing::Test {
  protected:
    // Cleanup takes an error_code, so a failed removal cannot throw from the destructor.
    ~RunFiles() override {
        std::error_code error;
        fs::remove_all(root, error);
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Declared first, so root is set before parent and elsewhere are built from it.
    fs::path root = NewTempFolder("dp-runfiles-");
    fs::path parent = root / "data" / "watch";
    fs::path elsewhere = root / "elsewhere";
};

TEST_F(RunFiles, TheRunFolderIsMadeNewAndATakenNameIsNeverEntered) {
    const struct {
        const char* there;  // what sits at the name before the run
        std::function<void(const fs::path&)> plant;
    } cases[] = {
        {"nothing", nullptr},
        {"an earlier run's folder", [](const fs::path& at) { fs::create_directories(at); }},
        {"a link to another folder",
         [this](const fs::path& at) {
             fs::create_directories(at.parent_path());
             fs::create_symlink(elsewhere, at);
         }},
        {"a dangling link",
         [this](const fs::path& at) {
             fs::create_directories(at.parent_path());
             fs::create_symlink(elsewhere / "gone", at);
         }},
        {"a file",
         [](const fs::path& at) {
             fs::create_directories(at.parent_path());
             std::ofstream(at) << "x";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.there);
        // Each case starts with no data folder and an empty elsewhere, so one case's plant cannot
        // affect the next.
        fs::remove_all(root / "data");
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        const fs::path wanted = parent / "2026-12-14-0930";
        if (c.plant)
            c.plant(wanted);
        const RunFolder made = MakeRunFolder(parent, "2026-12-14-0930");
        ASSERT_EQ(made.error, 0);
        // Whenever anything already holds the name, even a dangling link or a plain file, the run
        // uses "-2" instead.
        EXPECT_EQ(made.path, c.plant ? parent / "2026-12-14-0930-2" : wanted);
        // symlink_status does not follow links, so only a real directory passes, not a link to
        // one.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(made.path)));
        // Nothing was created through a planted link into the other folder.
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
}

// libstdc++'s create_directories refuses more than 1000 missing folders as
// "too long"; a 3.9 KB path of short names is within the system's limit.
TEST_F(RunFiles, AnOutFolderOfManyShortNamesIsMadeWithinTheSystemsLimit) {
    fs::path deep = root / "out";
    // Each level adds "/ab", 3 characters, so 1300 levels give 3900 plus the root, under 4096.
    for (int i = 0; i < 1300; ++i)
        deep /= "ab";
    ASSERT_LT(deep.native().size(), 4096u);
    std::error_code error;
    MakeFolders(deep, error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(fs::is_directory(deep));
    // Making a folder that already exists is not an error.
    MakeFolders(deep, error);  // there already: fine
    EXPECT_FALSE(error);
    std::ofstream(root / "file") << "x";
    // A path that runs through a regular file must fail.
    MakeFolders(root / "file" / "below", error);
    EXPECT_TRUE(error);
}

TEST_F(RunFiles, TheLockIsNeverTakenThroughALinkAndLeavesTheLinkedFileAlone) {
    const struct {
        const char* planted;
        int error;
        std::function<void(const fs::path& lock, const fs::path& victim)> plant;
    } cases[] = {
        {"a hard link", EMLINK,
         [](const fs::path& lock, const fs::path& victim) { fs::create_hard_link(victim, lock); }},
        {"a symbolic link", ELOOP,
         [](const fs::path& lock, const fs::path& victim) { fs::create_symlink(victim, lock); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planted);
        fs::remove_all(root / "data");
        fs::create_directories(root / "data");
        fs::create_directories(elsewhere);
        const fs::path victim = elsewhere / "victim.txt";
        std::ofstream(victim) << "untouched";
        // The planted link sits at the very path the lock would use.
        c.plant(RunLockFileIn(root / "data"), victim);
        const RunLock::Taken taken = RunLock::Take(RunLockFileIn(root / "data"));
        EXPECT_FALSE(taken.lock);
        EXPECT_FALSE(taken.busy);
        // A hard link is refused with EMLINK and a symbolic link with ELOOP, neither taken nor
        // treated as busy.
        EXPECT_EQ(taken.error, c.error);
        EXPECT_EQ(Read(victim), "untouched");
    }
}

TEST_F(RunFiles, ARunWithoutItsStoreLeavesAReportThatSaysWhy) {
    // Preset to -1, so the check below proves the call itself stored 0.
    int error = -1;
    const fs::path report =
        WriteStoreRefusedReport(root / "data", "2026-12-14-0930", MakeDateTime(2026, 12, 14, 9, 30),
                                "历史记录库的文件已损坏\x1b[2J", &error);
    ASSERT_EQ(error, 0);
    // The report sits in a run folder made under data/watch.
    EXPECT_EQ(report, parent / "2026-12-14-0930" / "report.txt");
    const std::string text = Read(report);
    // rfind at offset 0 checks that the text begins with the heading and the reason the run did
    // not happen.
    EXPECT_EQ(text.rfind("每周关注报告 2026-12-14 09:30（北京时间）\n"
                         "本周没有运行：历史记录库不能使用，关注列表和上次的采集都在里面。\n",
                         0),
              0u)
        << text;
    // The ESC byte is written as the four characters "\x1b", and the next check confirms no raw
    // ESC byte remains.
    EXPECT_NE(text.find("原因：历史记录库的文件已损坏\\x1b[2J\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace dp::tests

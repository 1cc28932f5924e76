// The one safe writer: what reaches the destination, what a failure leaves,
// links planted on the way, and the temporaries a stop removes.
#include "file/SafeFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>

#include "file/PathErrorText.h"
#include "support/HeldOpen.h"
#include "support/OwnerOnly.h"
#include "support/TempFolder.h"
#include "text/PathText.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

class ScratchFolder {
  public:
    ScratchFolder() : m_path(NewTempFolder("dp_safefile_")) {}
    ~ScratchFolder() { fs::remove_all(m_path); }
    const fs::path& Path() const { return m_path; }
    // The names in the folder, sorted.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_path))
            names.insert(Utf8FromPath(entry.path().filename()));
        return names;
    }

  private:
    fs::path m_path;
};

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SafeFile, WritesAndReplacesLeavingNothingBeside) {
    ScratchFolder scratch;
    const fs::path file = scratch.Path() / "items.csv";
    ASSERT_EQ(WriteFileSafely(file, "first"), 0);
    ASSERT_EQ(WriteFileSafely(file, "second"), 0);
    EXPECT_EQ(Contents(file), "second");
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"items.csv"});
}

TEST(SafeFile, APrivateFileIsTheUsersAloneFromTheStart) {
    ScratchFolder scratch;
    const fs::path file = scratch.Path() / "login-cookie";
    const int error =
        WithOpenUmask([&] { return WriteFileSafely(file, "a=1", FileAccess::Private); });
    ASSERT_EQ(error, 0);
    EXPECT_EQ(OwnerOnlyProblem(file), "");
}

TEST(SafeFile, AWorkbookGetsTheAccessItsFolderGivesAsAPlainFileDoes) {
    // The library's file is made in a private folder; moved out, it must not
    // keep that folder's owner-only access.
    ScratchFolder scratch;
    ASSERT_EQ(WriteFileSafely(scratch.Path() / "items.csv", "id"), 0);
    ASSERT_EQ(WriteThroughPath(scratch.Path() / "items.xlsx",
                               [](const fs::path& inside) {
                                   std::ofstream(inside, std::ios::binary) << "PK";
                                   return true;
                               }),
              0);
    EXPECT_EQ(AccessOf(scratch.Path() / "items.xlsx"), AccessOf(scratch.Path() / "items.csv"));
}

TEST(SafeFile, AFileOpenInAnotherProgramIsSaidSoAndKept) {
    if (!HeldOpen::Blocks())
        GTEST_SKIP() << "POSIX has no share modes: a file open elsewhere never blocks a rename";
    ScratchFolder scratch;
    const fs::path file = scratch.Path() / PathFromUtf8("连衣裙-items.csv");
    ASSERT_EQ(WriteFileSafely(file, "earlier"), 0);
    const HeldOpen excel(file);
    ASSERT_TRUE(excel.Held());
    EXPECT_EQ(WriteFileSafely(file, "later"), ETXTBSY);
    EXPECT_EQ(WriteThroughPath(file,
                               [](const fs::path& inside) {
                                   std::ofstream(inside) << "later";
                                   return true;
                               }),
              ETXTBSY);
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"连衣裙-items.csv"});
}

TEST(SafeFile, ANameTooLongIsSaidToBeTooLong) {
    // Too long for a name here (255 bytes) and for a path on Windows (260).
    ScratchFolder scratch;
    const fs::path file = scratch.Path() / (std::string(250, 'a') + ".csv");
    EXPECT_EQ(WriteFileSafely(file, "id"), ENAMETOOLONG);
    EXPECT_TRUE(scratch.Names().empty());
}

TEST(SafeFile, ALinkPlantedAtTheNameIsReplacedNotFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "a symbolic link needs a privilege a user seldom has on Windows";
#endif
    ScratchFolder scratch;
    ScratchFolder elsewhere;
    const fs::path victim = elsewhere.Path() / "victim";
    std::ofstream(victim) << "untouched";
    const fs::path file = scratch.Path() / "items.csv";
    fs::create_symlink(victim, file);
    ASSERT_EQ(WriteFileSafely(file, "result"), 0);
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(Contents(file), "result");
    EXPECT_EQ(Contents(victim), "untouched");
}

TEST(SafeFile, TemporaryNamesCannotBeForeseen) {
    // A writer of the predictable "<name>.part-<pid>" would follow a link
    // planted there; each temporary here has a name of its own.
    ScratchFolder scratch;
    const fs::path file = scratch.Path() / "items.csv";
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(WriteThroughPath(file,
                                   [&](const fs::path& inside) {
                                       seen.insert(inside.parent_path().filename().string());
                                       std::ofstream(inside) << i;
                                       return true;
                                   }),
                  0);
    }
    EXPECT_EQ(seen.size(), 20u);
    // The part after ".part-" is no process id, and long enough not to be
    // guessed (a short id may still turn up inside it by chance).
    for (const std::string& name : seen) {
        const std::string tail = name.substr(name.rfind('-') + 1);
        EXPECT_NE(tail, std::to_string(ProcessId())) << name;
        EXPECT_GE(tail.size(), 6u) << name;
    }
}

TEST(SafeFile, AFailureLeavesTheEarlierFileAndNoTemporary) {
    ScratchFolder scratch;
    const fs::path file = scratch.Path() / "items.csv";
    ASSERT_EQ(WriteFileSafely(file, "earlier"), 0);
    // A library that fails half-way, after writing part of its file.
    EXPECT_EQ(WriteThroughPath(file,
                               [](const fs::path& inside) {
                                   std::ofstream(inside) << "half";
                                   return false;
                               }),
              -1);
    EXPECT_EQ(Contents(file), "earlier");
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"items.csv"});

    // A rename that cannot happen: a folder with something in it holds the name.
    const fs::path folder = scratch.Path() / "grid.csv";
    fs::create_directories(folder / "inside");
    EXPECT_NE(WriteFileSafely(folder, "grid"), 0);
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_EQ(scratch.Names(), (std::set<std::string>{"grid.csv", "items.csv"}));
}

TEST(SafeFile, AWriterByPathGetsAPrivateFolder) {
    ScratchFolder scratch;
    const fs::path file = scratch.Path() / "grid.xlsx";
    std::string problem = "never asked";
    ASSERT_EQ(WriteThroughPath(file,
                               [&](const fs::path& inside) {
                                   problem = OwnerOnlyProblem(inside.parent_path());
                                   std::ofstream(inside) << "workbook";
                                   return true;
                               }),
              0);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(Contents(file), "workbook");
    EXPECT_EQ(scratch.Names(), std::set<std::string>{"grid.xlsx"});
}

TEST(SafeFile, AStopRemovesTheTemporariesBeingWritten) {
    // What the stop signals' handler does before the process ends at once.
    ScratchFolder scratch;
    const fs::path file = scratch.Path() / "grid.xlsx";
    std::set<std::string> during;
    WriteThroughPath(file, [&](const fs::path& inside) {
        std::ofstream(inside) << "half";
        during = scratch.Names();
        RemoveLiveTemporaries();
        return false;
    });
    EXPECT_EQ(during.size(), 1u);
    EXPECT_TRUE(scratch.Names().empty());
}

}  // namespace
}  // namespace dp::tests

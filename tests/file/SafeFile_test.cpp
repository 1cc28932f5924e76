// The one safe writer: what reaches the destination, what a failure leaves,
// links planted on the way, and the temporaries a stop removes.
#include "file/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "dp_safefile_XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() { fs::remove_all(m_path); }
    const fs::path& Path() const { return m_path; }
    // The names in the folder, sorted.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_path))
            names.insert(entry.path().filename().string());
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

unsigned Mode(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 0777;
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
    const mode_t before = ::umask(0);
    const int error = WriteFileSafely(file, "a=1", FileAccess::Private);
    ::umask(before);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(Mode(file), 0600u);
}

TEST(SafeFile, ALinkPlantedAtTheNameIsReplacedNotFollowed) {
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
    for (const std::string& name : seen)
        EXPECT_EQ(name.find(std::to_string(::getpid())), std::string::npos) << name;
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
    unsigned folderMode = 0;
    ASSERT_EQ(WriteThroughPath(file,
                               [&](const fs::path& inside) {
                                   folderMode = Mode(inside.parent_path());
                                   std::ofstream(inside) << "workbook";
                                   return true;
                               }),
              0);
    EXPECT_EQ(folderMode, 0700u);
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

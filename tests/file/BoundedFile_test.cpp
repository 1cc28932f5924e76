// Every kind of hostile input file through the one bounded reader: refused
// at once, before anything is allocated for it, and never a blocking read.
#include "file/BoundedFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/TempFolder.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// Each ScratchFolder is a fresh temporary folder, and its destructor removes it with everything
// inside, so each test starts empty and leaves nothing behind.
class ScratchFolder {
  public:
    ScratchFolder() : m_path(NewTempFolder("dp_bounded_")) {}
    ~ScratchFolder() { fs::remove_all(m_path); }
    const fs::path& Path() const { return m_path; }
    // Writes the bytes in binary mode, so the file's size on disk is exactly bytes.size(); the
    // "one byte over" case relies on this to get 1025 bytes.
    fs::path File(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_path / name, std::ios::binary) << bytes;
        return m_path / name;
    }

  private:
    fs::path m_path;
};

TEST(BoundedFile, HostileFilesAreRefusedAtOnce) {
    ScratchFolder scratch;
    // With a 1024-byte limit, the refusal text for a file that is too large names the limit as "1
    // KiB".
    const uintmax_t limit = 1024;
    struct Case {
        const char* name;
        fs::path path;
        ReadRefusal refusal;
        const char* says;
    };
    std::vector<Case> cases = {
#ifdef _WIN32
        {"device", "NUL", ReadRefusal::NotAFile, "不是普通文件"},
#else
        {"endless device", "/dev/zero", ReadRefusal::NotAFile, "不是普通文件"},
#endif
        {"folder", scratch.Path(), ReadRefusal::NotAFile, "不是普通文件"},
        {"one byte over", scratch.File("over", std::string(limit + 1, 'x')), ReadRefusal::TooLarge,
         "超过 1 KiB 的上限"},
        {"missing", scratch.Path() / "missing", ReadRefusal::System, "没有这个文件或文件夹"},
    };
#ifndef _WIN32
    // A FIFO that no writer has opened would block a plain POSIX open for reading. Expecting
    // NotAFile here means the reader must turn it away without waiting.
    const fs::path fifo = scratch.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({"FIFO without a writer", fifo, ReadRefusal::NotAFile, "不是普通文件"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For every case, the read is refused with no bytes, and its text contains the expected
        // phrase.
        const FileBytes read = ReadBoundedFile(c.path, limit);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_TRUE(read.bytes.empty());
        EXPECT_NE(ReadRefusalText(read, limit).find(c.says), std::string::npos)
            << ReadRefusalText(read, limit);
        // CheckInputFile must name the same refusal as ReadBoundedFile, so both ways of handling a
        // file agree.
        EXPECT_EQ(CheckInputFile(c.path, limit).refusal, c.refusal);
    }
}

TEST(BoundedFile, AFileUpToItsLimitIsReadWhole) {
    ScratchFolder scratch;
    // Covers the empty file and a file of exactly 1024 bytes. The second is the other side of the
    // 1025-byte file refused above.
    for (const size_t size : {size_t{0}, size_t{1}, size_t{1024}}) {
        SCOPED_TRACE(size);
        const std::string bytes(size, 'a');
        const fs::path path = scratch.File("f" + std::to_string(size), bytes);
        const FileBytes read = ReadBoundedFile(path, 1024);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.bytes, bytes);
    }
}

// A file of secrets (a cookie) is the owner's alone when neither the group
// nor others may read or write it; Windows, with no mode bits, tells every
// file as the owner's.
TEST(BoundedFile, TellsWhetherOnlyTheOwnerMayUseTheFile) {
    ScratchFolder scratch;
    const fs::path path = scratch.File("secret", "t=1");
#ifndef _WIN32
    const struct {
        ::mode_t mode;
        bool ownerOnly;
    } cases[] = {{0600, true}, {0400, true}, {0640, false}, {0604, false}, {0620, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ::chmod(path.c_str(), c.mode);
        EXPECT_EQ(ReadBoundedFile(path, 1024).ownerOnly, c.ownerOnly);
        EXPECT_EQ(CheckInputFile(path, 1024).ownerOnly, c.ownerOnly);
    }
#else
    EXPECT_TRUE(ReadBoundedFile(path, 1024).ownerOnly);
#endif
}

TEST(BoundedFile, LimitsReadAsPeopleWriteThem) {
    EXPECT_EQ(LimitText(kMaxCookieFileBytes), "32 KiB");
    EXPECT_EQ(LimitText(kMaxKeywordsFileBytes), "1 MiB");
    EXPECT_EQ(LimitText(kMaxCsvFileBytes), "64 MiB");
    // 1000 is not a multiple of 1024, and it is written in bytes.
    EXPECT_EQ(LimitText(1000), "1000 B");
}

}  // namespace
}  // namespace dp::tests

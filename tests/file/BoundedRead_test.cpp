// The read loop under the platform's reader: the size a file had when opened
// is only a hint, and the limit holds whatever the file does meanwhile.
#include "file/BoundedRead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dp::tests {
namespace {

// A file of `total` bytes that the reader hands out in pieces of `piece`
// bytes, then fails with `error` if it is not 0.
struct FakeFile {
    size_t total;
    size_t piece;
    int error = 0;
    size_t given = 0;

    long long ReadSome(char* buffer, size_t room) {
        if (given == total)
            return error != 0 ? -error : 0;
        const size_t n = std::min({room, piece, total - given});
        std::memset(buffer, 'x', n);
        given += n;
        return static_cast<long long>(n);
    }
};

TEST(BoundedRead, TheLimitHoldsWhateverTheSizeSaid) {
    const struct {
        const char* name;
        uintmax_t hint;
        size_t total;
        ReadRefusal refusal;  // None: read whole
    } cases[] = {
        {"as large as it said", 3000, 3000, ReadRefusal::None},
        {"grew after it was opened", 10, 3000, ReadRefusal::None},
        {"grew up to the limit", 0, 4096, ReadRefusal::None},
        {"grew one byte past the limit", 100, 4097, ReadRefusal::TooLarge},
        {"grows without end", 0, size_t{1} << 30, ReadRefusal::TooLarge},
        {"shrank after it was opened", 4000, 5, ReadRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFile file{c.total, 1000};
        const FileBytes read = ReadWithinLimit(4096, c.hint, 0600, [&](char* buffer, size_t room) {
            return file.ReadSome(buffer, room);
        });
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_EQ(read.ok, c.refusal == ReadRefusal::None);
        if (read.ok) {
            EXPECT_EQ(read.bytes, std::string(c.total, 'x'));
        }
        // Never more than the limit and one byte was asked of the file.
        EXPECT_LE(file.given, 4097u);
    }
}

TEST(BoundedRead, AFailedReadIsTheSystemsRefusal) {
    FakeFile file{100, 60, EIO};
    const FileBytes read = ReadWithinLimit(
        4096, 100, 0600, [&](char* buffer, size_t room) { return file.ReadSome(buffer, room); });
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.refusal, ReadRefusal::System);
    EXPECT_EQ(read.systemError, EIO);
    EXPECT_TRUE(read.bytes.empty());
}

}  // namespace
}  // namespace dp::tests

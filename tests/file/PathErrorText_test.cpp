// A failed write said as the seller understands it: a path too long says how
// long it is (and, on Windows, how long it may be), a file held open by
// another program says so, and every other reason is the system's own.
#include "file/PathErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "file/SafeFile.h"
#include "text/PathText.h"
#include "text/SystemErrorText.h"

namespace dp::tests {
namespace {

TEST(PathErrorText, APathTooLongSaysHowLongItIs) {
    // 13 characters, 23 bytes in UTF-8.
    const std::string text = PathErrorText(ENAMETOOLONG, PathFromUtf8("C:/数据/连衣裙.csv"));
    EXPECT_NE(text.find("13"), std::string::npos) << text;
    EXPECT_EQ(text.find("23"), std::string::npos) << text;
    if (LongestWritablePath() > 0) {
        EXPECT_NE(text.find(std::to_string(LongestWritablePath())), std::string::npos) << text;
    }
}

TEST(PathErrorText, AFileOpenElsewhereNamesTheProgramToClose) {
    EXPECT_NE(PathErrorText(ETXTBSY, PathFromUtf8("a.csv")).find("Excel"), std::string::npos);
    EXPECT_NE(SystemErrorText(ETXTBSY), SystemErrorText(EACCES));
}

TEST(PathErrorText, OtherReasonsAreTheSystemsWords) {
    for (const int code : {ENOENT, EACCES, ENOSPC, EISDIR, EIO}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(PathErrorText(code, PathFromUtf8("桌面/a.csv")), SystemErrorText(code));
    }
}

}  // namespace
}  // namespace dp::tests

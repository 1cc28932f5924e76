#include "text/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

// The errors a seller can meet at a name that is no plain file each say what
// the name is, never a bare number.
TEST(SystemErrorText, ErrorsASellerMeetsHaveWordsOfTheirOwn) {
    for (const int code : {EINVAL, ENXIO, ENOTSUP, ESPIPE, ENODEV, ENOSPC, EISDIR}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(SystemErrorText(code).find("系统错误"), std::string::npos);
    }
    EXPECT_NE(SystemErrorText(ENXIO).find("不是普通文件"), std::string::npos);
    EXPECT_NE(SystemErrorText(ENOSPC).find("磁盘已满"), std::string::npos);
}

}  // namespace
}  // namespace dp::tests

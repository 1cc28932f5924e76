#include "store/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace dp::tests {
namespace {

#ifndef _WIN32
TEST(StorePaths, DataFolderFollowsXdg) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string keep = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(std::filesystem::path("/srv/data/delist-planner"), DefaultDataDir());
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(std::filesystem::path(std::getenv("HOME")) / ".local/share/delist-planner",
              DefaultDataDir());
    if (oldXdg) {
        ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}
#else
// On Windows the seller's files live in the local application-data folder.
TEST(StorePaths, DataAndConfigFoldersAreInLocalAppData) {
    const char* local = std::getenv("LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    const std::filesystem::path expected = std::filesystem::path(local) / "delist-planner";
    EXPECT_TRUE(
        std::filesystem::equivalent(DefaultDataDir().parent_path(), expected.parent_path()));
    EXPECT_EQ(DefaultDataDir().filename(), "delist-planner");
    EXPECT_EQ(DefaultConfigDir(), DefaultDataDir());
}
#endif

}  // namespace
}  // namespace dp::tests

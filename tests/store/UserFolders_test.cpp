/*
 * Checks where DefaultDataDir and DefaultConfigDir point. On POSIX, XDG_DATA_HOME counts only when
 * it is absolute. When HOME is unset, empty or relative, both folders come from the current user's
 * password entry. On Windows, both are the same folder under LOCALAPPDATA. Each test saves the
 * variables it changes and puts them back before it ends.
 */
#include "store/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace dp::tests {
namespace {

#ifndef _WIN32
TEST(StorePaths, DataFolderFollowsXdg) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string keep = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(std::filesystem::path("/srv/data/delist-planner"), DefaultDataDir());
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME is ignored, and HOME/.local/share is used instead; this expects
    // HOME to be set.
    EXPECT_EQ(std::filesystem::path(std::getenv("HOME")) / ".local/share/delist-planner",
              DefaultDataDir());
    if (oldXdg) {
        ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

// A service or a cron job may run without HOME: the folders are the user's
// from the password database, never the current folder.
TEST(StorePaths, WithoutHomeTheFoldersComeFromThePasswordDatabase) {
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const std::filesystem::path home = entry->pw_dir;
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    } saved[] = {{"HOME", {}, false}, {"XDG_DATA_HOME", {}, false}, {"XDG_CONFIG_HOME", {}, false}};
    // All three are saved and then unset, so no XDG variable can hide the fallback for HOME.
    for (Saved& s : saved) {
        if (const char* value = std::getenv(s.name)) {
            s.value = value;
            s.set = true;
        }
        ::unsetenv(s.name);
    }
    // The first pass leaves HOME unset, then it is empty, then relative; each must lead to the
    // password database's folder.
    for (const char* homeValue : {static_cast<const char*>(nullptr), "", "relative"}) {
        if (homeValue)
            ::setenv("HOME", homeValue, 1);
        EXPECT_EQ(home / ".local/share/delist-planner", DefaultDataDir());
        EXPECT_EQ(home / ".config/delist-planner", DefaultConfigDir());
    }
    for (const Saved& s : saved) {
        if (s.set) {
            ::setenv(s.name, s.value.c_str(), 1);
        } else {
            ::unsetenv(s.name);
        }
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

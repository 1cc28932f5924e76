/*
 * Tests the remembered login cookie. Saving must leave a private file inside private folders even
 * when the umask is 0. Loading must strip a "Cookie:" prefix and the line end, narrow a file
 * others can read, and refuse several lines, links and folders. Forgetting must succeed whether or
 * not a file is there. The last test checks which folder XDG_CONFIG_HOME and HOME give; ScopedEnv
 * puts each variable back when a case ends.
 */
#include "store/RememberedCookie.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "StoreFixture.h"

namespace dp::tests {
namespace {

// lstat reports a link's own mode rather than its target's, and the 07777 mask keeps only the
// permission, setuid, setgid and sticky bits. A failed lstat is recorded without stopping the
// test, and the zeroed struct then gives 0.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file unchanged; a missing file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The chmod comes after the write, once the stream has closed, because the umask may have narrowed
// the mode the file was created with.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes, mode_t mode) {
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    // The old value is copied before setenv or unsetenv, which may invalidate the pointer getenv
    // returned. A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(RememberedCookie, IsWrittenForTheUserAloneAndReadBack) {
    ScratchDir dir;
    const std::filesystem::path folder = dir.Path() / "config" / "delist-planner";
    const std::filesystem::path file = CookieFileIn(folder);
    // Even a process that lets everyone read what it creates keeps it private.
    const mode_t oldMask = ::umask(0);
    std::string error;
    const bool saved = SaveRememberedCookie(file, "a=1; nick=小店", &error);
    ::umask(oldMask);
    // The umask is restored before this assert, so a failed save cannot leave umask 0 for the
    // tests that follow.
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    // Both the application folder and the "config" folder above it were created by the save, and
    // each is 0700.
    EXPECT_EQ(ModeOf(folder.parent_path()), 0700u);
    EXPECT_EQ(ReadBytes(file), "a=1; nick=小店\n");
    // Exactly one entry, so the save leaves no temporary file beside the cookie.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    const RememberedCookie loaded = LoadRememberedCookie(file);
    EXPECT_TRUE(loaded.present);
    EXPECT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.text.refusal, CookieRefusal::None);
    // The stored line ends in "\n", but the loaded cookie does not.
    EXPECT_EQ(loaded.text.cookie, "a=1; nick=小店");

    // Saving again replaces the file, and a file others could read goes with it.
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(SaveRememberedCookie(file, "b=2"));
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(LoadRememberedCookie(file).text.cookie, "b=2");

    EXPECT_TRUE(ForgetRememberedCookie(file));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(ForgetRememberedCookie(file));  // nothing to forget is fine
    EXPECT_FALSE(LoadRememberedCookie(file).present);
}

TEST(RememberedCookie, ReadingTakesOnlyAPrivatePlainFileWithOneLine) {
    ScratchDir dir;
    const std::filesystem::path file = dir.Path() / "login-cookie";

    // Left readable by others: narrowed first, then read.
    WriteBytes(file, "Cookie: a=1\r\n", 0644);
    RememberedCookie loaded = LoadRememberedCookie(file);
    // The "Cookie: " prefix and the trailing "\r\n" are both removed.
    EXPECT_EQ(loaded.text.cookie, "a=1");
    EXPECT_EQ(ModeOf(file), 0600u);

    // Edited into two lines: refused with the reason, the file kept.
    WriteBytes(file, "a=1\nb=2\n", 0600);
    loaded = LoadRememberedCookie(file);
    EXPECT_TRUE(loaded.present);
    // A line break is refused with its reason, so present is true while the cookie is empty.
    EXPECT_EQ(loaded.text.refusal, CookieRefusal::LineBreak);
    EXPECT_EQ(loaded.text.cookie, "");
    EXPECT_TRUE(std::filesystem::exists(file));

    // A link is not followed, a folder is not read.
    const std::filesystem::path elsewhere = dir.Path() / "elsewhere";
    WriteBytes(elsewhere, "a=1", 0600);
    std::filesystem::remove(file);
    std::filesystem::create_symlink(elsewhere, file);
    loaded = LoadRememberedCookie(file);
    EXPECT_TRUE(loaded.present);
    // A link at the cookie's path counts as present but unreadable, so the error is set and no
    // cookie is given.
    EXPECT_NE(loaded.error, "");
    EXPECT_EQ(loaded.text.cookie, "");
    const std::filesystem::path folder = dir.Path() / "folder";
    std::filesystem::create_directory(folder);
    EXPECT_NE(LoadRememberedCookie(folder).error, "");

    // Writing never follows a link someone put in the way of the file.
    ASSERT_TRUE(SaveRememberedCookie(file, "c=3"));
    // The save replaced the link itself, and the file it pointed to still holds "a=1".
    EXPECT_EQ(ReadBytes(elsewhere), "a=1");
    EXPECT_EQ(ModeOf(file), 0600u);
}

TEST(RememberedCookie, LivesInTheUsersConfigFolder) {
    const struct {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/x/config", "/home/u", "/x/config/delist-planner"},
        {"relative", "/home/u", "/home/u/.config/delist-planner"},
        {"", "/home/u", "/home/u/.config/delist-planner"},
        {nullptr, "/home/u", "/home/u/.config/delist-planner"},
    };
    // Only an absolute XDG_CONFIG_HOME is used; a relative, empty or unset one falls back to
    // HOME/.config.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        // Both ScopedEnv objects are destroyed at the end of each iteration, so every case starts
        // from the environment as it was before the loop.
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultConfigDir(), std::filesystem::path(c.folder));
    }
    EXPECT_EQ(CookieFileIn("/x"), std::filesystem::path("/x/login-cookie"));
}

}  // namespace
}  // namespace dp::tests

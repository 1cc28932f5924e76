/*
 * Keeps the login cookie in one private file. Saving makes any missing folders private and writes
 * through WriteFileSafely. Loading refuses a symbolic link, lets CheckPrivateFile refuse or narrow
 * the file, then reads it within kMaxCookieFileBytes. Forgetting removes it, and each failure
 * becomes a UTF-8 text naming the file.
 */
#include "store/RememberedCookie.h"

#include <cerrno>

#include "file/BoundedFile.h"
#include "file/SafeFile.h"
#include "store/PrivateFile.h"
#include "text/MessageLanguage.h"
#include "text/PathText.h"
#include "text/SystemErrorText.h"

namespace dp {

namespace {

// Callers may pass a null error pointer, and then the reason is dropped.
void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

}  // namespace

std::filesystem::path CookieFileIn(const std::filesystem::path& configDir) {
    return configDir / "login-cookie";
}

bool SaveRememberedCookie(const std::filesystem::path& file, const std::string& cookie,
                          std::string* error) {
    const std::filesystem::path folder = file.parent_path();
    // A bare file name has an empty parent, so no folder is made.
    if (!folder.empty()) {
        const std::string refused = MakePrivateFolders(folder);
        if (!refused.empty()) {
            SetError(error, refused);
            return false;
        }
    }
    // The user's alone from creation, through a temporary that takes the
    // file's name.
    const int written = WriteFileSafely(file, cookie + "\n", FileAccess::Private);
    // A nonzero result is a system error code, turned into text by SystemErrorText.
    if (written != 0) {
        SetError(error, Utf8FromPath(file) + ": " + SystemErrorText(written));
        return false;
    }
    return true;
}

RememberedCookie LoadRememberedCookie(const std::filesystem::path& file) {
    RememberedCookie result;
    // Said plainly: a link where the kept cookie belongs is never followed.
    std::error_code code;
    // symlink_status looks at the link itself; a missing file is no link and falls through, with
    // its error code ignored.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, code))) {
        result.present = true;
        result.error =
            Utf8FromPath(file) +
            (CurrentMessageLanguage() == MessageLanguage::Chinese
                 ? "：这是一个链接（符号链接），不是保存的 Cookie 文件；为安全起见不读取它。"
                   "请删除它，在窗口里重新登录并选“记住”"
                 : ": it is a link (a symbolic link), not the kept cookie file; it is not read, "
                   "for safety. Remove it, then log in again in the window and choose to "
                   "remember it");
        return result;
    }
    // CheckPrivateFile gives an empty text for a missing file, so a missing file reaches the read
    // below.
    const std::string refused = CheckPrivateFile(file);
    if (!refused.empty()) {
        result.present = true;
        result.error = refused;
        return result;
    }
    // Within the limit of the batch command's cookie file, which holds the
    // same text.
    const FileBytes read = ReadBoundedFile(file, kMaxCookieFileBytes);
    if (!read.ok) {
        // Only a missing file leaves present false with no error; every other refusal is reported
        // with present set.
        if (read.refusal == ReadRefusal::System && read.systemError == ENOENT)
            return result;
        result.present = true;
        result.error = Utf8FromPath(file) + ": " + ReadRefusalText(read, kMaxCookieFileBytes);
        return result;
    }
    result.present = true;
    result.text = ParseCookieText(read.bytes);
    return result;
}

bool ForgetRememberedCookie(const std::filesystem::path& file, std::string* error) {
    std::error_code code;
    // remove reports no error for a file that does not exist, so forgetting twice succeeds.
    std::filesystem::remove(file, code);
    if (code) {
        // In the tool's own words: the error's portable (errno) meaning.
        SetError(error, Utf8FromPath(file) + ": " +
                            SystemErrorText(code.default_error_condition().value()));
        return false;
    }
    return true;
}

}  // namespace dp

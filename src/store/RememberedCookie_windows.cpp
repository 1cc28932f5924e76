/*
 * Keeps the login cookie on Windows through std::filesystem and the bounded reader. Saving makes
 * missing folders and writes through WriteFileSafely. Loading reads at most kMaxCookieFileBytes
 * with no ownership or mode check, and forgetting removes the file.
 */
#include <cerrno>
#include <cstring>
#include <system_error>

#include "file/BoundedFile.h"
#include "file/SafeFile.h"
#include "store/RememberedCookie.h"
#include "text/Cp936.h"
#include "text/PathText.h"

// On Windows the file is the user's alone through its access list: the safe
// writer creates it with one entry, the user's own, inherited from nothing
// (what 0600 gives on Linux), inside the user's own application-data folder.

namespace dp {

namespace {

void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

std::string SystemError(const std::filesystem::path& file, int code) {
    return Utf8FromPath(file) + ": " + std::strerror(code);
}

}  // namespace

bool SaveRememberedCookie(const std::filesystem::path& file, const std::string& cookie,
                          std::string* error) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code code;
    // create_directories returns false with no error code when the folder already exists, so only
    // a set code is a failure.
    if (!folder.empty() && !std::filesystem::create_directories(folder, code) && code) {
        SetError(error, Utf8FromPath(folder) + ": " + code.message());
        return false;
    }
    const int written = WriteFileSafely(file, GbkToUtf8(cookie) + "\n", FileAccess::Private);
    if (written != 0) {
        // The nonzero result of WriteFileSafely is turned into text by std::strerror.
        SetError(error, SystemError(file, written));
        return false;
    }
    return true;
}

RememberedCookie LoadRememberedCookie(const std::filesystem::path& file) {
    RememberedCookie result;
    const FileBytes read = ReadBoundedFile(file, kMaxCookieFileBytes);
    if (!read.ok) {
        // A missing file gives an empty result: present false and no error.
        if (read.refusal == ReadRefusal::System && read.systemError == ENOENT)
            return result;
        result.present = true;
        result.error =
            Utf8FromPath(file) + ": " + GbkToUtf8(ReadRefusalText(read, kMaxCookieFileBytes));
        return result;
    }
    result.present = true;
    result.text = ParseCookieText(read.bytes);
    return result;
}

bool ForgetRememberedCookie(const std::filesystem::path& file, std::string* error) {
    std::error_code code;
    // remove sets no error code for a missing file, so that counts as success.
    std::filesystem::remove(file, code);
    if (code) {
        SetError(error, Utf8FromPath(file) + ": " + code.message());
        return false;
    }
    return true;
}

}  // namespace dp

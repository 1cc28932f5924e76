#pragma once
// The login cookie that the seller asked to keep ("记住"): one file in the
// user's config folder that only the user can read (mode 0600 from the moment
// it exists). It holds the Cookie header text as UTF-8 on one line, the same
// form the batch command's --cookie-file reads.
#include <filesystem>
#include <string>

#include "net/CookieText.h"
#include "store/UserFolders.h"

namespace dp {

// The file of the kept cookie in a config folder.
std::filesystem::path CookieFileIn(const std::filesystem::path& configDir);

// Writes the cookie into `file`: the folder is made (0700) when missing,
// the text goes into a temporary file created 0600 and then takes the file's
// name, so no reader ever sees a part of it or a wider mode. False with the
// reason in `error` (never the cookie).
bool SaveRememberedCookie(const std::filesystem::path& file, const std::string& cookie,
                          std::string* error = nullptr);

struct RememberedCookie {
    bool present = false;  // the file exists
    CookieText text;       // the cookie, or why it is refused
    std::string error;     // the file could not be read
};
// Reads the file. A file that others could read is narrowed to 0600 first; a
// file owned by another user or not a plain file is not read.
RememberedCookie LoadRememberedCookie(const std::filesystem::path& file);

// Removes the file; a missing file is fine. False with the reason in `error`.
bool ForgetRememberedCookie(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace dp

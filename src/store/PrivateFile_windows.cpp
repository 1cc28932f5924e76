#include <system_error>

#include "store/PrivateFile.h"
#include "text/PathText.h"

// On Windows a file is the user's alone through its access list: the safe
// writer creates it with one entry, the user's own, inherited from nothing
// (what 0600 gives on Linux), inside the user's own application-data folder.
// There are no mode bits to narrow.

namespace dp {

std::string MakePrivateFolders(const std::filesystem::path& folder) {
    std::error_code code;
    if (!std::filesystem::create_directories(folder, code) && code)
        return Utf8FromPath(folder) + ": " + code.message();
    return {};
}

std::string CheckPrivateFile(const std::filesystem::path&) {
    return {};
}

}  // namespace dp

#include "watch/RunFolder.h"

#include <cerrno>

#include "file/MakeFolders.h"
#include "text/PathText.h"

namespace dp {

RunFolder MakeRunFolder(const std::filesystem::path& parent, const std::string& name) {
    RunFolder made;
    std::error_code error;
    MakeFolders(parent, error);
    if (error) {
        made.error = error.default_error_condition().value();
        return made;
    }
    for (int n = 1; n < 100; ++n) {
        const std::filesystem::path folder =
            parent / PathFromUtf8(n == 1 ? name : name + "-" + std::to_string(n));
        // True only for a folder this call made: an existing folder, a link
        // to one or a dangling link all count as taken.
        if (std::filesystem::create_directory(folder, error))
            return {folder, 0};
        if (error && error != std::errc::file_exists) {
            made.error = error.default_error_condition().value();
            return made;
        }
    }
    made.error = EEXIST;
    return made;
}

}  // namespace dp

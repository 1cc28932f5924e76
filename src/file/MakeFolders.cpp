#include "file/MakeFolders.h"

#include <vector>

namespace dp {

void MakeFolders(const std::filesystem::path& folder, std::error_code& error) {
    error.clear();
    // The missing folders from the deepest up, without recursion or a count.
    std::vector<std::filesystem::path> missing;
    std::filesystem::path at = folder.lexically_normal();
    while (!at.empty() && at.has_relative_path()) {
        if (!at.has_filename()) {  // "a/b/": its last part is the folder itself
            at = at.parent_path();
            continue;
        }
        std::error_code status;
        if (std::filesystem::exists(std::filesystem::status(at, status)))
            break;
        missing.push_back(at);
        at = at.parent_path();
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (std::filesystem::create_directory(*it, error) || !error)
            continue;
        // Made by another process meanwhile: a folder there is what was asked.
        std::error_code status;
        if (std::filesystem::is_directory(*it, status)) {
            error.clear();
            continue;
        }
        return;
    }
    if (!std::filesystem::is_directory(folder, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
}

}  // namespace dp

#pragma once
// A new folder of a test's own under the system's temporary folder, on every
// platform (mkdtemp is POSIX's alone).
#include <filesystem>
#include <random>
#include <string>

namespace dp::tests {

inline std::filesystem::path NewTempFolder(const std::string& prefix) {
    std::random_device random;
    for (;;) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        if (std::filesystem::create_directory(folder))
            return folder;
    }
}

}  // namespace dp::tests

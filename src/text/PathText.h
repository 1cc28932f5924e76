#pragma once
// File names as UTF-8 texts and back. A name is bytes (UTF-8) here and UTF-16
// on Windows, where std::filesystem::path would read a plain std::string in
// the ANSI code page; going through char8_t keeps a Chinese name whole on
// both.
#include <filesystem>
#include <string>
#include <string_view>

namespace dp {

inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace dp

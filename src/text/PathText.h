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

// In the system's own form: a Windows path given as "C:/店铺数据/a.txt" is
// told as "C:\店铺数据\a.txt", in messages and wherever the name goes on.
inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = std::filesystem::path(path).make_preferred().u8string();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace dp

#pragma once
// The store's failure messages for the parts of the store kept in files of
// their own (in the message language).
#include <filesystem>
#include <string>

namespace dp {

// "<what>（<reason>）：<file>\n之前的历史记录都还在。" for an SQLite result code.
std::string StoreFailureText(const char* chineseWhat, const char* englishWhat,
                             const std::filesystem::path& file, int sqliteCode,
                             const std::string& what);
// The same for a store opened read-only.
std::string StoreReadOnlyText(const char* chineseWhat, const char* englishWhat,
                              const std::filesystem::path& file);

}  // namespace dp

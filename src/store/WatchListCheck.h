#pragma once
// The rules a watch-list row meets, whether it comes from the command line,
// a file or the store: the store is read as if it were a file, and a row that
// breaks a rule is skipped and named, never collected.
#include <cstddef>
#include <string>
#include <string_view>

namespace dp {

// The longest keyword `watch add` takes, in characters (a search box's worth).
inline constexpr size_t kMaxWatchKeywordCharacters = 100;
// Own items under one keyword: as many as one own-items file may hold.
inline constexpr size_t kMaxWatchOwnItems = 2000;
// A stored title longer than this is cut; a stored delisting time longer is no time.
inline constexpr size_t kMaxWatchTitleCharacters = 200;
inline constexpr size_t kMaxWatchDelistTimeCharacters = 64;

// Why the UTF-8 keyword cannot be watched, in the message language: empty,
// control characters, longer than kMaxWatchKeywordCharacters, no UTF-8.
// "" when it can.
std::string WatchKeywordFault(std::string_view utf8);
// An item id: 8 to 13 digits.
bool IsWatchItemId(std::string_view id);

// A row of the watch list that was not read, and why.
struct SkippedWatchRow {
    std::string row;     // which row, UTF-8 in the message language
    std::string reason;  // UTF-8 in the message language
};
// "关注列表第 3 条：关键词是空的" — one line, control characters written out.
std::string SkippedWatchRowText(const SkippedWatchRow& skipped);

}  // namespace dp

#pragma once
// Why SQLite failed, in the message language, from its result code:
// the store's messages never put SQLite's English text before a Chinese
// reader. Only a code without a text of its own keeps SQLite's words, after
// its number.
#include <string>

namespace dp {

std::string SqliteErrorText(int code, const std::string& sqliteText);

}  // namespace dp

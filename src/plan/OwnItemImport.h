#pragma once
// Reading the seller's own items from a file: the tool's own item export
// (CSV, or a workbook), the plan export, or any text with ids and
// addresses as the paste box takes them.
#include <cstdint>
#include <filesystem>
#include <string>

#include "file/BoundedFile.h"
#include "plan/OwnItemText.h"

namespace dp {

// The largest file read (a CSV import's); a text of ids also obeys the paste
// box's limit.
constexpr uintmax_t kMaxOwnItemFileBytes = kMaxCsvFileBytes;

// ok false with a message when the file cannot be read, is too large,
// or holds more than kMaxOwnItems ids; nothing is taken then.
OwnItemParse ImportOwnItems(const std::filesystem::path& path);

// The same from the bytes of a CSV or text file.
OwnItemParse OwnItemsFromText(const std::string& bytes);

}  // namespace dp

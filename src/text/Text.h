#pragma once
// Byte-string helpers for UTF-8 texts. Positions and lengths are in bytes and
// 1-based; a match never begins inside a character.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dp {

// A text is a UTF-8 byte string; a byte sequence may hold zero bytes. Both are
// std::string; TextFromBytes cuts a byte sequence at its first zero byte.
std::string TextFromBytes(std::string_view bytes);

// The text of a page as it came over the wire: every zero byte becomes a
// blank, so one stray NUL in a title cannot cut the rest of the page off.
std::string PageText(std::string bytes);

// 1-based position of needle in text, or -1. start omitted, 0 or negative:
// from the beginning; beyond the end: -1. An empty needle gives 1 when the
// searched part is not empty, else -1.
int Find(std::string_view text, std::string_view needle, int start = 0, bool ignoreCase = false);

std::string Left(std::string_view text, int n);
std::string Right(std::string_view text, int n);
std::string Mid(std::string_view text, int position, int n);

// Replaces every occurrence of search (left to right, no overlap) from start
// (1-based; omitted or <= 0: from the beginning) for count times (nullopt: all).
std::string Replace(std::string_view text, std::string_view search,
                    std::string_view replacement = {}, int start = 0,
                    std::optional<int> count = std::nullopt, bool ignoreCase = false);

// Pieces between separators; empty pieces stay, a trailing separator adds none,
// an empty text gives an empty list.
std::vector<std::string> Split(std::string_view text, std::string_view separator = ",");

// Spaces are the ASCII space and the ideographic space U+3000 only.
std::string Trim(std::string_view text);
std::string RemoveAllSpaces(std::string_view text);

// Columns the text takes where a Chinese character is twice as wide as a
// Latin letter: 1 for each ASCII character (or stray byte), 2 for any other.
int TextColumns(std::string_view text);

// True when byte index i (0-based) of text is the first byte of a character.
bool IsCharacterStart(std::string_view text, size_t index);

// ASCII letters in lower case; every other byte stays as it is, so texts in
// any code page keep their characters.
inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline std::string AsciiLower(std::string text) {
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}

}  // namespace dp

#pragma once
// Strict UTF-8: what the command line, files and the file system carry.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dp {

// The code point of well-formed UTF-8 at s[i] (no overlong forms, no
// surrogates, nothing above U+10FFFF), moving `i` past it; nothing, with `i`
// unchanged, when the bytes there are malformed or cut short.
std::optional<char32_t> DecodeUtf8At(std::string_view s, size_t& i);
// Every code point of `text`, or nothing when any of it is malformed.
std::optional<std::u32string> DecodeUtf8(std::string_view text);
// Length of the well-formed prefix of `text`.
size_t ValidUtf8Prefix(std::string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace dp

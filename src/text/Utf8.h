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
// `bytes` as well-formed UTF-8: each byte that begins no whole character
// becomes "?". Texts from outside pass here before a walk or a match trusts them.
std::string WellFormedUtf8(std::string_view bytes);

// Length in bytes of the character that begins at text[i]: what its lead byte
// announces when the continuation bytes follow, else 1 (a stray byte stands
// alone). The one rule every walk over a text follows.
inline size_t Utf8CharLength(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    if (length == 1 || i + length > text.size())
        return 1;
    for (size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

}  // namespace dp

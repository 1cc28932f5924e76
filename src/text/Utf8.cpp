/*
 * Decodes and encodes strict UTF-8. DecodeUtf8At reads one code point and moves the index only on
 * success. DecodeUtf8, ValidUtf8Prefix and WellFormedUtf8 each walk a text by calling it again and
 * again: at a byte it refuses, the first fails, the second stops and the third writes a '?'.
 * AppendUtf8 writes a code point in its shortest form.
 */
#include "text/Utf8.h"

namespace dp {

std::optional<char32_t> DecodeUtf8At(std::string_view s, size_t& i) {
    // The caller must pass i < s.size(); a byte below 0x80 is a whole character.
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // Lead bytes 0x80–0xBF (continuation bytes) and 0xF8–0xFF match no branch and are refused.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // The lead needs `extra` bytes after it, so at least extra + 1 bytes must remain from i.
    if (s.size() - i <= extra)
        return std::nullopt;
    for (size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = c << 6 | (next & 0x3F);
    }
    // Example: E2 82 AC builds 0x2, then 0x82, then 0x20AC. C0 80 builds 0, which is below the
    // minimum 0x80, so overlong forms fail here.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    // `i` moves only here, so every refusal above leaves it at the refused byte.
    i += extra + 1;
    return c;
}

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const std::optional<char32_t> c = DecodeUtf8At(text, i);
        if (!c)
            return std::nullopt;
        out.push_back(*c);
    }
    return out;
}

size_t ValidUtf8Prefix(std::string_view text) {
    size_t i = 0;
    // The loop stops at the first refused character, and its start is the returned length.
    while (i < text.size() && DecodeUtf8At(text, i)) {
    }
    return i;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string WellFormedUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t start = i;
        if (DecodeUtf8At(bytes, i)) {
            out.append(bytes.substr(start, i - start));
        } else {
            out.push_back('?');
            ++i;
        }
    }
    return out;
}

}  // namespace dp

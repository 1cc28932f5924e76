#include "text/Cp936.h"

#include <array>

#include "text/Cp936Source.h"
#include "text/Utf8.h"

namespace dp {
namespace {

// The code page is decoded through tables filled once from the system's own
// converter: page-sized texts convert many times faster than through it.
struct Cp936Tables {
    std::array<char16_t, 256> single{};         // 0 when the byte is no character alone
    std::array<char16_t, 65536> pair{};         // lead << 8 | trail; 0 when unmapped
    std::array<uint16_t, 65536> fromUnicode{};  // GBK code (one or two bytes); 0 when unmapped

    Cp936Tables() {
        Cp936Source source;
        for (int b = 1; b < 256; ++b) {
            const char c = static_cast<char>(b);
            single[b] = b < 0x80 ? static_cast<char16_t>(b) : source.Decode({&c, 1});
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pair[lead << 8 | trail] = source.Decode({in, 2});
            }
        }
        for (int b = 255; b >= 1; --b) {
            if (single[b] != 0)
                fromUnicode[single[b]] = static_cast<uint16_t>(b);
        }
        // Where two codes decode to one character, keep the lower code.
        for (int code = 0xFEFE; code >= 0x8140; --code) {
            char16_t u = pair[code];
            if (u != 0 && (fromUnicode[u] == 0 || fromUnicode[u] > 0xFF)) {
                fromUnicode[u] = static_cast<uint16_t>(code);
            }
        }
    }
};

const Cp936Tables& Tables() {
    // Never destroyed: threads that outlive main may still convert texts.
    static const Cp936Tables* const tables = new Cp936Tables;
    return *tables;
}

// Calls emit(char32_t) for each character of a GBK text; invalid or unmapped
// sequences give '?'.
template <typename Emit>
void DecodeGbk(std::string_view gbk, Emit emit) {
    const Cp936Tables& t = Tables();
    const size_t n = gbk.size();
    for (size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80) {
            emit(b);
            ++i;
        } else if (GbkCharLength(gbk, i) == 2) {
            const char16_t u = t.pair[b << 8 | static_cast<unsigned char>(gbk[i + 1])];
            emit(u != 0 ? char32_t{u} : char32_t{'?'});
            i += 2;
        } else {
            const char16_t u = t.single[b];
            emit(u != 0 ? char32_t{u} : char32_t{'?'});
            ++i;
        }
    }
}

void AppendGbk(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        return;
    }
    const uint16_t code = c <= 0xFFFF ? Tables().fromUnicode[c] : 0;
    if (code == 0) {
        out.push_back('?');
    } else if (code <= 0xFF) {
        out.push_back(static_cast<char>(code));
    } else {
        out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
    }
}

// Decodes one UTF-8 character at s[i]; an invalid sequence consumes one byte
// and gives '?'.
char32_t NextUtf8(std::string_view s, size_t& i) {
    if (const std::optional<char32_t> c = DecodeUtf8At(s, i))
        return *c;
    ++i;
    return '?';
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2);
    DecodeGbk(gbk, [&](char32_t c) { AppendUtf8(out, c); });
    return out;
}

std::string Utf8ToGbkText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        AppendGbk(out, NextUtf8(utf8, i));
    return out;
}

bool FitsGbk(std::string_view utf8) {
    return GbkToUtf8(Utf8ToGbkText(utf8)) == utf8;
}

}  // namespace dp

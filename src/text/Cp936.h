#pragma once
// Code page 936 (GBK) conversions. They never fail: a character that GBK
// lacks, or an invalid byte sequence, becomes "?".
#include <cstddef>
#include <string>
#include <string_view>

namespace dp {

std::u16string GbkToUtf16(std::string_view gbk);
// Stops at the first NUL character.
std::string Utf16ToGbk(std::u16string_view utf16);
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbkText(std::string_view utf8);
// Text that arrived from outside (a page, an answer): UTF-8 up to the first
// zero byte, as GBK.
std::string Utf8ToGbk(std::string_view utf8);

// Length in bytes of the GBK character that begins at text[i]: a lead byte
// (0x81..0xFE) and a trail byte (0x40..0xFE but 0x7F) form one character, any
// other byte stands alone. The one rule every walk over a text follows.
inline size_t GbkCharLength(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x81 || lead == 0xFF || i + 1 >= text.size())
        return 1;
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    return trail >= 0x40 && trail != 0x7F && trail != 0xFF ? 2 : 1;
}

// The system's own texts are written in the sources as UTF-8 literals and
// turned into GBK here: Gbk("已结束").
inline std::string Gbk(std::string_view utf8) {
    return Utf8ToGbkText(utf8);
}

}  // namespace dp

#pragma once
// Code page 936 (GBK), the marketplace's code page, at the edge of the core:
// the core's texts are UTF-8, and these conversions run only where bytes come
// from or go to the outside world. They never fail: a character that GBK
// lacks, or an invalid byte sequence, becomes "?".
#include <cstddef>
#include <string>
#include <string_view>

namespace dp {

// Bytes read from outside (a page, a file) as UTF-8.
std::string GbkToUtf8(std::string_view gbk);
// A text of the core as the bytes that go out (a search address, a CSV file).
std::string Utf8ToGbkText(std::string_view utf8);
// True when GBK has every character of the UTF-8 text.
bool FitsGbk(std::string_view utf8);

// Length in bytes of the GBK character that begins at text[i]: a lead byte
// (0x81..0xFE) and a trail byte (0x40..0xFE but 0x7F) form one character, any
// other byte stands alone. The rule of every walk over GBK bytes.
inline size_t GbkCharLength(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x81 || lead == 0xFF || i + 1 >= text.size())
        return 1;
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    return trail >= 0x40 && trail != 0x7F && trail != 0xFF ? 2 : 1;
}

}  // namespace dp

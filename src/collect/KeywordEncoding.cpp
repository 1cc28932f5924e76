/*
 * Percent-encodes every byte, ASCII letters included, as %XX in upper-case hex; "ab" becomes
 * "%61%62", three bytes out per byte in.
 */
#include "collect/KeywordEncoding.h"

namespace dp {

std::string PercentEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back('%');
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

}  // namespace dp

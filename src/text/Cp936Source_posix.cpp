/*
 * Wraps one iconv descriptor from CP936 to UTF-16LE, opened by the constructor and kept as the
 * opaque state; a failed open leaves the state null, so every Decode then returns 0.
 */
#include <iconv.h>

#include "text/Cp936Source.h"

namespace dp {
namespace {

const auto kNoConverter = reinterpret_cast<iconv_t>(-1);

}  // namespace

Cp936Source::Cp936Source() {
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    if (cd != kNoConverter)
        state_ = cd;
}

Cp936Source::~Cp936Source() {
    if (state_ != nullptr)
        iconv_close(static_cast<iconv_t>(state_));
}

char16_t Cp936Source::Decode(std::string_view bytes) {
    if (state_ == nullptr)
        return 0;
    auto cd = static_cast<iconv_t>(state_);
    // Resets the converter's shift state so nothing left over from an earlier call affects this
    // one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {};
    if (bytes.size() > sizeof in)
        return 0;
    bytes.copy(in, bytes.size());
    char out[8];
    char* inPtr = in;
    size_t inLeft = bytes.size();
    char* outPtr = out;
    size_t outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return 0;
    // Exactly two output bytes is one BMP code unit; a surrogate pair would be four.
    if (inLeft != 0 || outPtr - out != 2)
        return 0;  // one BMP character only
    // UTF-16LE puts the low byte first.
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                 static_cast<unsigned char>(out[1]) << 8);
}

}  // namespace dp

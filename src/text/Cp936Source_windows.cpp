#include <windows.h>

#include "text/Cp936Source.h"

namespace dp {
namespace {

constexpr UINT kCodePage936 = 936;

}  // namespace

Cp936Source::Cp936Source() = default;

Cp936Source::~Cp936Source() = default;

char16_t Cp936Source::Decode(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > 2)
        return 0;
    // MB_ERR_INVALID_CHARS: an unmapped sequence fails instead of becoming
    // the code page's default character.
    wchar_t out[4];
    const int n = MultiByteToWideChar(kCodePage936, MB_ERR_INVALID_CHARS, bytes.data(),
                                      static_cast<int>(bytes.size()), out, 4);
    if (n != 1)
        return 0;  // one BMP character only
    return static_cast<char16_t>(out[0]);
}

}  // namespace dp

#include "FuzzInput.h"
#include "text/Cp936.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = bytes;
    const std::u16string utf16 = dp::GbkToUtf16(bytes);
    // Whatever came in, GBK made from Unicode converts back to the same Unicode.
    const std::string gbk = dp::Utf8ToGbkText(utf8);
    DP_FUZZ_CHECK(dp::Utf8ToGbkText(gbk) == gbk);
    (void)dp::Utf16ToGbk(utf16);
    (void)dp::Utf8ToGbkText(bytes);
    const std::string cut = dp::Utf8ToGbk(bytes);
    DP_FUZZ_CHECK(cut.find('\0') == std::string::npos);
    std::u16string raw(size / 2, u'\0');
    for (size_t i = 0; i + 1 < size; i += 2)
        raw[i / 2] = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    (void)dp::Utf16ToGbk(raw);
    return 0;
}

#include "FuzzInput.h"
#include "text/Cp936.h"
#include "text/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = dp::GbkToUtf8(bytes);
    DP_FUZZ_CHECK(dp::ValidUtf8Prefix(utf8) == utf8.size());
    // Whatever came in, GBK made from Unicode converts back to the same Unicode.
    const std::string gbk = dp::Utf8ToGbkText(utf8);
    DP_FUZZ_CHECK(dp::Utf8ToGbkText(dp::GbkToUtf8(gbk)) == gbk);
    (void)dp::Utf8ToGbkText(bytes);
    (void)dp::FitsGbk(bytes);
    return 0;
}

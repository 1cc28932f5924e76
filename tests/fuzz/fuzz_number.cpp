#include <cmath>

#include "FuzzInput.h"
#include "text/Number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double value = dp::TextToNumber(text);
    const std::string written = dp::NumberToText(value);
    // A number written by the system reads back as itself (to 13 digits).
    if (std::isfinite(value)) {
        const double again = dp::TextToNumber(written);
        DP_FUZZ_CHECK(again == dp::TextToNumber(dp::NumberToText(again)));
    }
    (void)dp::TextToInteger(text);
    return 0;
}

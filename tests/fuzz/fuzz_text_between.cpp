/*
 * Runs TextBetween on a text, two delimiters and a start from -2 to 5, checking the result never
 * outgrows the text.
 */
#include "FuzzInput.h"
#include "net/TextBetween.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto p = dp::tests::Pieces(data, size, 3);
    const int start = size > 0 ? static_cast<int>(data[0] % 8) - 2 : 0;
    const std::string between = dp::TextBetween(p[0], p[1], p[2], start, size % 2 == 1);
    DP_FUZZ_CHECK(between.size() <= p[0].size());
    return 0;
}

/*
 * Percent-encodes any bytes and checks that each byte becomes exactly one three-character triple
 * that decodes back.
 */
#include "FuzzInput.h"
#include "collect/KeywordEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string encoded = dp::PercentEncode(text);
    DP_FUZZ_CHECK(encoded.size() == 3 * text.size());
    std::string decoded;
    for (size_t i = 0; i < encoded.size(); i += 3) {
        DP_FUZZ_CHECK(encoded[i] == '%');
        // Base 16 reads the two hex digits after each percent sign; for example, 41 gives 65, the
        // byte of A.
        decoded.push_back(static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16)));
    }
    DP_FUZZ_CHECK(decoded == text);
    return 0;
}

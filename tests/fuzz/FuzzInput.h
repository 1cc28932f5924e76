#pragma once
// Cuts a fuzzer's input into pieces at 0xFF 0x00 pairs, so one input can
// carry a text and its needles or markers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dp::tests {

inline std::vector<std::string> Pieces(const uint8_t* data, size_t size, size_t wanted) {
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (i + 1 < size && data[i] == 0xFF && data[i + 1] == 0x00 && pieces.size() < wanted) {
            pieces.emplace_back();
            ++i;
        } else {
            pieces.back().push_back(static_cast<char>(data[i]));
        }
    }
    pieces.resize(wanted);
    return pieces;
}

#define DP_FUZZ_CHECK(condition) \
    do {                         \
        if (!(condition))        \
            __builtin_trap();    \
    } while (0)

}  // namespace dp::tests

#include <algorithm>

#include "net/HttpTransfer.h"

namespace dp::net_detail {

long SecondsToMs(int seconds) {
    // Far beyond any real wait, and 4 x this still fits a long.
    constexpr long long kLongest = 1LL << 40;
    return static_cast<long>(std::clamp<long long>(seconds * 1000LL, 1, kLongest));
}

}  // namespace dp::net_detail

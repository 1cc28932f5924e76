#pragma once
// Why a request gave no answer, so the seller can be told what happened
// rather than that the page was empty.
#include <cstddef>

namespace dp {

enum class RequestFailure : int {
    None,              // an answer arrived whole (an error status included)
    ConnectionFailed,  // no connection: refused, reset, closed unanswered, no such host
    TimedOut,          // a phase stood still, the whole call ran out, or a trickle
                       // stayed below the low-speed floor
    Oversized,         // the answer passed its cap and was abandoned
    Malformed,         // the answer broke HTTP or was cut short
    Cancelled,         // the work it belonged to was stopped
};

// The caps of the answers the system asks for, by kind: the lookup services
// answer a few KB in life, an item page some hundred KB, a search page a few MB.
inline constexpr size_t kServiceAnswerCap = 256u << 10;
inline constexpr size_t kItemPageCap = 4u << 20;
inline constexpr size_t kSearchPageCap = 8u << 20;

// A transfer that moves fewer bytes than this a second over a whole phase
// ends as a time-out, as one that stands still does.
inline constexpr long kLowSpeedBytesPerSecond = 1024;

}  // namespace dp

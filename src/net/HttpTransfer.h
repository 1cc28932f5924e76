#pragma once
// The transfer engine under WebRequest and ReadUrl: one prepared libcurl easy
// handle run to its end on a multi handle, with the phase time-outs, the body
// cap and the caller's cancellation.
#include <curl/curl.h>

#include <string>
#include <string_view>

#include "net/CancelToken.h"
#include "net/RequestFailure.h"

namespace dp::net_detail {

// curl_global_init, once per process.
void EnsureCurlGlobalInit();

// Milliseconds of `seconds` time-out seconds, at least 1. In a file of its own
// (TransferSeconds.cpp), so a test executable can link a shorter second in its
// place (tests/support/NetTesting.cpp).
long SecondsToMs(int seconds);

struct TransferOutcome {
    bool completed = false;  // the transfer ended without any error
    bool overCap = false;    // abandoned: the body was too large
    // why it did not complete (None when it did)
    RequestFailure failure = RequestFailure::ConnectionFailed;
    std::string body;        // the bytes received, complete or not
    std::string headerText;  // the last response's header block, lines ended by CR LF
    // The last response's status code, also when its body was cut short; 0
    // when no status line arrived or the call was cancelled.
    int status = 0;
    // The address last asked for: the request's own, or where its redirects
    // led (also when the last of them failed); "" when cancelled.
    std::string effectiveUrl;
};

// Runs `easy` (URL, method, headers and proxy already set) to its end on
// `multi`. Name resolution and connection may take phaseMs, sending and
// receiving each phaseMs without a byte moving (or moving below the low-speed
// floor), the whole call 4 x phaseMs. A body that passes maxBodyBytes is
// abandoned as soon as it does. Ends at once, incomplete, when `cancel` (may
// be nullptr) is cancelled.
TransferOutcome RunTransfer(CURL* easy, CURLM* multi, long phaseMs, const CancelToken* cancel,
                            size_t maxBodyBytes);

// The address with its non-ASCII bytes, spaces and control bytes
// percent-encoded (the URL is UTF-8 by then).
std::string EscapeUrl(std::string_view url);

// True for an address that begins with http:// or https:// (any case).
bool HasHttpScheme(std::string_view url);

}  // namespace dp::net_detail

#include "net/HttpTransfer.h"

#include "net/WebRequest.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace dp {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A header block larger than this is abandoned like an oversized body.
constexpr size_t kMaxHeaderBytes = 1u << 20;
// How long a body's rate is watched before its end is foreseen from it.
constexpr long kRateWindowMs = 2000;

struct TransferState {
    net_detail::TransferOutcome* outcome;
    size_t maxBody = 0;
    size_t received = 0;   // header and body bytes, all responses
    int requestsSent = 0;  // connections made or reused, one per request
    // The header block passed its cap: no answer says that much in its
    // headers, so it is a malformed one.
    bool headerTooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t n = size * count;
    std::string& body = state->outcome->body;
    if (body.size() > state->maxBody || n > state->maxBody - body.size()) {
        state->outcome->overCap = true;
        return 0;  // aborts the transfer
    }
    body.append(data, n);
    state->received += n;
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    std::string& text = state->outcome->headerText;
    // Only the last response counts: a redirect or an interim "100 Continue"
    // starts over with the next status line.
    if (line.starts_with("HTTP/"))
        text.clear();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (text.size() + line.size() + 2 > kMaxHeaderBytes) {
        state->headerTooLarge = true;
        return 0;
    }
    text.append(line);
    text.append("\r\n");
    state->received += n;
    return n;
}

int OnRequestStart(void* user, char*, char*, int, int) {
    ++static_cast<TransferState*>(user)->requestsSent;
    return CURL_PREREQFUNC_OK;
}

long long Elapsed(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// What libcurl's result says about the answer, for the seller's message.
// Once part of an answer has come, a failure is the answer's: a header
// block, a header line or a chunk size libcurl refuses is a malformed
// answer, not a network that could not connect.
RequestFailure FailureOf(CURLcode result, bool answerBegun) {
    switch (result) {
        case CURLE_OK:
            return RequestFailure::None;
        case CURLE_OPERATION_TIMEDOUT:
            return RequestFailure::TimedOut;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_PARTIAL_FILE:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_RANGE_ERROR:
        case CURLE_HTTP3:
            return RequestFailure::Malformed;
        default:
            // Refused, reset, unanswered, no such host, TLS failures.
            return answerBegun ? RequestFailure::Malformed : RequestFailure::ConnectionFailed;
    }
}

}  // namespace

namespace net_detail {

void EnsureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {
// libcurl wants its global set-up on the main thread before other threads
// start; a first request on a detached worker would leave TLS state behind
// that the thread frees only when it ends.
[[maybe_unused]] const bool g_curlReadyAtLoad = (EnsureCurlGlobalInit(), true);
}  // namespace

TransferOutcome RunTransfer(CURL* easy, CURLM* multi, long phaseMs, const CancelToken* cancel,
                            size_t maxBodyBytes) {
    TransferOutcome outcome;
    TransferState state{&outcome, maxBodyBytes};

    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, OnRequestStart);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &state);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, phaseMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 4 * phaseMs);

    auto cancelled = [cancel] { return cancel && cancel->Cancelled(); };
    if (cancelled()) {
        outcome.failure = RequestFailure::Cancelled;
        return outcome;
    }
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        outcome.failure = RequestFailure::ConnectionFailed;
        return outcome;
    }

    {
        // A cancellation wakes the poll below; curl_multi_wakeup may be
        // called from any thread.
        CancelToken::Registration registration(cancel, [multi] { curl_multi_wakeup(multi); });
        const SteadyClock::time_point start = SteadyClock::now();
        SteadyClock::time_point lastMove = start;
        long long movedBefore = 0;
        int requestsBefore = 0;
        // The low-speed floor is judged over windows of one phase, from the
        // first request on.
        SteadyClock::time_point windowStart = start;
        long long movedAtWindowStart = 0;
        bool windowOpen = false;
        // The body's rate, measured from its first byte.
        SteadyClock::time_point bodyStart = start;
        size_t bodyAtStart = 0;
        bool bodyStarted = false;
        bool timedOut = false;
        bool finished = false;
        CURLcode result = CURLE_OK;
        // Checked after registering, so a cancellation is never missed.
        while (!cancelled()) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    finished = true;
                    result = message->data.result;
                }
            }
            if (finished || running == 0)
                break;

            // Once a request is on its way, sending and receiving may each
            // stand still for one phase; curl bounds the connection and the
            // whole call itself.
            const SteadyClock::time_point now = SteadyClock::now();
            curl_off_t uploaded = 0;
            curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
            const long long moved = static_cast<long long>(state.received) + uploaded;
            if (moved != movedBefore || state.requestsSent != requestsBefore) {
                movedBefore = moved;
                requestsBefore = state.requestsSent;
                lastMove = now;
            }
            if (state.requestsSent > 0 && !windowOpen) {
                windowOpen = true;
                windowStart = now;
                movedAtWindowStart = moved;
            }
            if (windowOpen && Elapsed(windowStart, now) >= phaseMs) {
                // A trickle costs no more than silence does.
                const long long floor = kLowSpeedBytesPerSecond * Elapsed(windowStart, now) / 1000;
                if (moved - movedAtWindowStart < floor) {
                    timedOut = true;
                    break;
                }
                windowStart = now;
                movedAtWindowStart = moved;
            }
            // A body that cannot arrive whole before the call's bound at the
            // rate it comes ends now, not at the bound.
            curl_off_t expected = -1;
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
            const size_t got = outcome.body.size();
            if (expected > 0 && got > 0 && !bodyStarted) {
                bodyStarted = true;
                bodyStart = now;
                bodyAtStart = got;
            }
            if (bodyStarted && Elapsed(bodyStart, now) >= std::min(phaseMs, kRateWindowMs)) {
                const double perMs = static_cast<double>(got - bodyAtStart) /
                                     static_cast<double>(Elapsed(bodyStart, now));
                // The body ends at its cap at the latest (as oversized), so
                // no more than that is foreseen.
                const double whole =
                    std::min(static_cast<double>(expected), static_cast<double>(state.maxBody) + 1);
                const double left = whole - static_cast<double>(got);
                const double leftMs = static_cast<double>(4LL * phaseMs - Elapsed(start, now));
                if (left > 0 && (perMs <= 0 || left / perMs > leftMs)) {
                    timedOut = true;
                    break;
                }
            }
            long long wait = 4LL * phaseMs - Elapsed(start, now);
            if (state.requestsSent > 0)
                wait = std::min(wait, phaseMs - Elapsed(lastMove, now));
            if (windowOpen)
                wait = std::min(wait, phaseMs - Elapsed(windowStart, now));
            if (wait <= 0) {
                timedOut = true;
                break;
            }
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min(wait, 1000LL)), nullptr);
        }
        outcome.completed = finished && result == CURLE_OK && !outcome.overCap;
        if (outcome.completed)
            outcome.failure = RequestFailure::None;
        else if (cancelled())
            outcome.failure = RequestFailure::Cancelled;
        else if (state.headerTooLarge)
            outcome.failure = RequestFailure::Malformed;
        else if (outcome.overCap)
            outcome.failure = RequestFailure::Oversized;
        else if (timedOut)
            outcome.failure = RequestFailure::TimedOut;
        else if (finished)
            outcome.failure = FailureOf(result, state.received > 0);
        else
            outcome.failure = RequestFailure::ConnectionFailed;
        if (!cancelled()) {
            long code = 0;
            if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK)
                outcome.status = static_cast<int>(code);
            char* effective = nullptr;
            if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
                effective != nullptr)
                outcome.effectiveUrl = effective;
        }
    }
    curl_multi_remove_handle(multi, easy);
    return outcome;
}

std::string EscapeUrl(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

bool HasHttpScheme(std::string_view url) {
    auto startsWith = [url](std::string_view scheme) {
        if (url.size() < scheme.size())
            return false;
        for (size_t i = 0; i < scheme.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != scheme[i])
                return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace net_detail
}  // namespace dp

#pragma once
// The one HTTP request routine of the system (libcurl underneath). Texts are
// UTF-8, and so go the URL and a text body on the wire. Failures give an
// empty result; an error status's body is returned like any other (the
// status itself is an optional output).
#include <memory>
#include <optional>
#include <string>

#include "net/CancelToken.h"
#include "net/RequestFailure.h"

namespace dp {

// A reusable request handle: keeps its connection and whatever a call set on
// it (time-out, proxy and credentials; a noRedirect call turns redirects off
// for good). A fresh handle's own time-out is 15 s a phase. Owned by the
// caller; one thread at a time.
class RequestHandle {
  public:
    RequestHandle();
    ~RequestHandle();
    RequestHandle(const RequestHandle&) = delete;
    RequestHandle& operator=(const RequestHandle&) = delete;

    struct Impl;
    Impl& impl() { return *m_impl; }

  private:
    std::unique_ptr<Impl> m_impl;
};

// The cap of a call that sets none.
constexpr size_t kMaxResponseBytes = size_t{32} << 20;

struct WebRequestOptions {
    int method = 0;                     // 1: POST, else GET
    std::string body;                   // sent when bodyBytes is empty
    std::string* cookies = nullptr;     // in/out
    std::string* setCookies = nullptr;  // out
    std::string* headers = nullptr;     // in/out: the applied header text
    // out: the last response's status line and header lines, each ended by
    // CR LF, then the empty line (CR LF); "" on failure.
    std::string* responseHeaders = nullptr;
    // out: the last response's status code (after any redirects), also for
    // an error status whose body is returned as usual; 0 when no answer
    // arrived or the call was cancelled.
    int* responseStatus = nullptr;
    // out: the address of the last response, where the redirects led;
    // "" when the call was cancelled or never started.
    std::string* finalUrl = nullptr;
    bool noRedirect = false;
    std::string bodyBytes;
    std::string proxy;
    // t of every phase; < 1: 15 s; -1: the handle's own. Name resolution and
    // connection take at most t, sending and receiving each at most t without
    // a byte moving, and the whole call at most 4 t.
    int timeoutSeconds = 0;
    std::string proxyUser;
    std::string proxyPassword;
    // omitted: 1, the credentials go to the proxy; 0: to the server.
    std::optional<int> proxyCredentialFlag;
    RequestHandle* requestObject = nullptr;  // omitted: a new handle per call
    // The work the request belongs to: once cancelled, the request ends at
    // once (also in flight) and returns "". Owned by the caller.
    const CancelToken* cancel = nullptr;
    // The cap of the body: the transfer is abandoned as soon as it passes
    // it, and the call returns "" (failure Oversized).
    size_t maxResponseBytes = kMaxResponseBytes;
    // out: why no answer came (None when one did, an error status included).
    RequestFailure* failure = nullptr;
};

// Returns the response body bytes, or "" on any failure.
std::string WebRequest(const std::string& url, const WebRequestOptions& options = {});

}  // namespace dp

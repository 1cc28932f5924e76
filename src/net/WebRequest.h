#pragma once
// The one HTTP request routine of the system (libcurl underneath). Texts are
// GBK; the URL and a text body go on the wire as UTF-8. Failures give an
// empty result; the HTTP status is never examined.
#include <memory>
#include <optional>
#include <string>

namespace dp {

// A reusable request handle: keeps its connection and whatever a call set on
// it. Owned by the caller; one thread at a time.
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

struct WebRequestOptions {
    int method = 0;                          // 1: POST, else GET
    std::string body;                        // sent when bodyBytes is empty
    std::string* cookies = nullptr;          // in/out
    std::string* setCookies = nullptr;       // out
    std::string* headers = nullptr;          // in/out: the applied header text
    std::string* responseHeaders = nullptr;  // out
    bool noRedirect = false;
    std::string bodyBytes;
    std::string proxy;
    int timeoutSeconds = 0;                  // < 1: 15 s; -1: the handle's own
    std::string proxyUser;
    std::string proxyPassword;
    std::optional<int> proxyCredentialFlag;  // omitted: 1
    RequestHandle* requestObject = nullptr;  // omitted: a new handle per call
};

// Returns the response body bytes, or "" on any failure.
std::string WebRequest(const std::string& url, const WebRequestOptions& options = {});

// Bodies above this size are abandoned and the call returns "".
constexpr size_t kMaxResponseBytes = 32u << 20;

// While set, every request in flight ends at once and new ones fail at once
// (the window is closing).
void SetRequestsCancelled(bool cancelled);
bool RequestsCancelled();

}  // namespace dp

/*
 * Fetches one address with a single HTTP/1.0 GET through libcurl and returns the body bytes that
 * arrived. The output slots in the options are first set to no status, no address and
 * ConnectionFailed, so every early return reports that; after the transfer they are overwritten
 * from its outcome. RunTransfer drives the request with a 15 s limit, the caller's cancel token
 * and byte cap.
 */
#include "net/ReadUrl.h"

#include "net/HttpTransfer.h"

#include <memory>
#include <string_view>

namespace dp {

std::string ReadUrl(const std::string& address, const ReadUrlOptions& options) {
    if (options.responseStatus)
        *options.responseStatus = 0;
    if (options.finalUrl)
        options.finalUrl->clear();
    if (options.failure)
        *options.failure = RequestFailure::ConnectionFailed;
    if (address.empty())
        return {};
    // Search pages may give item addresses without a scheme.
    const std::string url = address.starts_with("//") ? "http:" + address : address;
    if (!net_detail::HasHttpScheme(url))
        return {};

    net_detail::EnsureCurlGlobalInit();
    // Owned with their cleanup functions, so every return below frees both handles.
    std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!easy || !multi)
        return {};

    // The request of a plain URL reader that bypasses every cache.
    curl_slist* headers = nullptr;
    for (const char* line :
         {"Accept: */*", "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)",
          "Pragma: no-cache"}) {
        // When an append fails, the list built so far is kept rather than lost.
        if (curl_slist* next = curl_slist_append(headers, line))
            headers = next;
    }
    // A CR, LF or NUL would end or split the header line, so such a cookie is left out rather than
    // sent; the three-character view is needed to include the NUL.
    if (!options.cookie.empty() &&
        options.cookie.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos) {
        const std::string line = "Cookie: " + options.cookie;
        if (curl_slist* next = curl_slist_append(headers, line.c_str()))
            headers = next;
    }
    const std::string wireUrl = net_detail::EscapeUrl(url);
    curl_easy_setopt(easy.get(), CURLOPT_URL, wireUrl.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(easy.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy.get(), CURLOPT_FOLLOWLOCATION, 1L);
    // An empty string turns off any proxy, including one named by the environment.
    curl_easy_setopt(easy.get(), CURLOPT_PROXY, "");
    net_detail::TransferOutcome outcome =
        net_detail::RunTransfer(easy.get(), multi.get(), net_detail::SecondsToMs(15),
                                options.cancel, options.maxResponseBytes);
    // The handle is detached from the list before it is freed, so the handle never points at freed
    // lines.
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (options.responseStatus)
        *options.responseStatus = outcome.status;
    if (options.finalUrl)
        *options.finalUrl = outcome.effectiveUrl;
    if (options.failure)
        *options.failure = outcome.failure;

    // Whatever part of the body arrived, unless it was abandoned as too large.
    if (outcome.overCap)
        return {};
    return std::move(outcome.body);
}

}  // namespace dp

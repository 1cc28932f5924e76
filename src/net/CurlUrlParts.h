#pragma once
// Small helpers over libcurl's URL API for the readers of host addresses.
#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

#include "text/Text.h"

namespace dp {

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// The URL parsed with any scheme, so that a caller can refuse a wrong one by
// name; nothing when it cannot be read at all.
inline CurlUrl ParseCurlUrl(const std::string& text) {
    CurlUrl url(curl_url());
    if (!url || text.empty() ||
        curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
            CURLUE_OK) {
        return nullptr;
    }
    return url;
}

// One part of the URL; nothing when the URL lacks it.
inline std::optional<std::string> CurlUrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    const CURLUcode code = curl_url_get(url, part, &text, flags);
    // libcurl may hand out the text even with an error (an international
    // name that the locale cannot convert), so it is freed either way.
    std::optional<std::string> result;
    if (code == CURLUE_OK && text)
        result = text;
    curl_free(text);
    return result;
}

}  // namespace dp

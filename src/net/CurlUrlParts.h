#pragma once
// Small helpers over libcurl's URL API for the readers of host addresses.
#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

namespace dp {

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// One part of the URL; nothing when the URL lacks it.
inline std::optional<std::string> CurlUrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text)
        return std::nullopt;
    std::string result = text;
    curl_free(text);
    return result;
}

// Host names and schemes compare without regard to ASCII case.
inline std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace dp

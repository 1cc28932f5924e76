#include "net/HostUrl.h"

#include <curl/curl.h>

#include <memory>

namespace dp {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// One part of the URL; nothing when the URL lacks it.
std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text)
        return std::nullopt;
    std::string result = text;
    curl_free(text);
    return result;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::optional<std::string> NormalizeHostUrl(const std::string& text) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || text.empty())
        return std::nullopt;
    // Any scheme is parsed, so that a wrong one is refused here by name.
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK) {
        return std::nullopt;
    }
    const std::string scheme = Lower(Part(url.get(), CURLUPART_SCHEME).value_or(""));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    unsigned hostFlags = 0;
#ifdef CURLU_PUNYCODE
    hostFlags |= CURLU_PUNYCODE;  // an international name as the wire carries it
#endif
    const std::optional<std::string> host = Part(url.get(), CURLUPART_HOST, hostFlags);
    if (!host || host->empty())
        return std::nullopt;
    const std::string path = Part(url.get(), CURLUPART_PATH).value_or("");
    if (!path.empty() && path != "/")
        return std::nullopt;
    if (Part(url.get(), CURLUPART_QUERY) || Part(url.get(), CURLUPART_FRAGMENT) ||
        Part(url.get(), CURLUPART_USER) || Part(url.get(), CURLUPART_PASSWORD) ||
        Part(url.get(), CURLUPART_OPTIONS)) {
        return std::nullopt;
    }
    std::string result = scheme + "://" + Lower(*host);
    if (const std::optional<std::string> port = Part(url.get(), CURLUPART_PORT)) {
        // libcurl has already refused anything above 65535 or not a number.
        if (std::stol(*port) < 1)
            return std::nullopt;
        result += ":" + std::to_string(std::stol(*port));
    }
    return result;
}

}  // namespace dp

#include "net/HostUrl.h"

#include "net/CurlUrlParts.h"

namespace dp {

std::optional<std::string> NormalizeHostUrl(const std::string& text) {
    const CurlUrl url = ParseCurlUrl(text);
    if (!url)
        return std::nullopt;
    // Any scheme was parsed, so that a wrong one is refused here by name.
    const std::string scheme = AsciiLower(CurlUrlPart(url.get(), CURLUPART_SCHEME).value_or(""));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    unsigned hostFlags = 0;
#ifdef CURLU_PUNYCODE
    hostFlags |= CURLU_PUNYCODE;  // an international name as the wire carries it
#endif
    const std::optional<std::string> host = CurlUrlPart(url.get(), CURLUPART_HOST, hostFlags);
    if (!host || host->empty())
        return std::nullopt;
    const std::string path = CurlUrlPart(url.get(), CURLUPART_PATH).value_or("");
    if (!path.empty() && path != "/")
        return std::nullopt;
    if (CurlUrlPart(url.get(), CURLUPART_QUERY) || CurlUrlPart(url.get(), CURLUPART_FRAGMENT) ||
        CurlUrlPart(url.get(), CURLUPART_USER) || CurlUrlPart(url.get(), CURLUPART_PASSWORD) ||
        CurlUrlPart(url.get(), CURLUPART_OPTIONS)) {
        return std::nullopt;
    }
    std::string result = scheme + "://" + AsciiLower(*host);
    if (const std::optional<std::string> port = CurlUrlPart(url.get(), CURLUPART_PORT)) {
        // libcurl has already refused anything above 65535 or not a number.
        if (std::stol(*port) < 1)
            return std::nullopt;
        result += ":" + std::to_string(std::stol(*port));
    }
    return result;
}

}  // namespace dp

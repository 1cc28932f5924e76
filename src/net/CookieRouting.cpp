#include "net/CookieRouting.h"

// inet_pton is the same call on both; only its header differs.
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif
#include <libpsl.h>

#include <memory>
#include <optional>

#include "net/CurlUrlParts.h"

namespace dp {

namespace {

struct Address {
    std::string scheme;
    std::string host;  // lower case, without a final dot; IPv6 without brackets
    long port = 0;     // the scheme's port when none is written
};

std::optional<Address> Parse(const std::string& requested) {
    std::string text = requested;
    if (text.starts_with("//"))
        text = "http:" + text;
    // No guessing of a scheme: an address without one is not a web address.
    const CurlUrl url = ParseCurlUrl(text);
    if (!url)
        return std::nullopt;
    Address address;
    address.scheme = AsciiLower(CurlUrlPart(url.get(), CURLUPART_SCHEME).value_or(""));
    if (address.scheme != "http" && address.scheme != "https")
        return std::nullopt;
    unsigned hostFlags = 0;
#ifdef CURLU_PUNYCODE
    hostFlags |= CURLU_PUNYCODE;  // an international name compares as the wire carries it
#endif
    std::optional<std::string> host = CurlUrlPart(url.get(), CURLUPART_HOST, hostFlags);
    if (!host || host->empty())
        return std::nullopt;
    address.host = AsciiLower(*host);
    if (address.host.front() == '[' && address.host.back() == ']')
        address.host = address.host.substr(1, address.host.size() - 2);
    if (!address.host.empty() && address.host.back() == '.')
        address.host.pop_back();
    if (address.host.empty())
        return std::nullopt;
    const std::optional<std::string> port =
        CurlUrlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!port)
        return std::nullopt;
    address.port = std::stol(*port);
    return address;
}

// An IPv4 or IPv6 literal (curl has already turned shorthand forms such as
// "127.1" into the dotted quad), or a loopback name.
bool NumericOrLoopback(const std::string& host) {
    unsigned char bytes[16];
    if (inet_pton(AF_INET, host.c_str(), bytes) == 1 ||
        inet_pton(AF_INET6, host.c_str(), bytes) == 1) {
        return true;
    }
    // IPv6 with a zone ("fe80::1%eth0") and the names that always mean this
    // machine.
    return host.find(':') != std::string::npos || host == "localhost" ||
           host.ends_with(".localhost");
}

// The system's list (package publicsuffix), else the one built into libpsl;
// loaded once for the life of the process.
const psl_ctx_t* SuffixList() {
    static const struct List {
        psl_ctx_t* latest = psl_latest(nullptr);
        ~List() { psl_free(latest); }
    } list;
    return list.latest ? list.latest : psl_builtin();
}

// The registrable domain ("taobao.com" of "s.taobao.com"); nothing for a
// public suffix itself, a single label, or when no list is at hand.
std::optional<std::string> RegistrableDomain(const std::string& host) {
    const psl_ctx_t* list = SuffixList();
    if (!list)
        return std::nullopt;
    const char* domain = psl_registrable_domain(list, host.c_str());
    if (!domain || !*domain)
        return std::nullopt;
    return std::string(domain);
}

}  // namespace

bool LoginCookieMayGo(const std::string& searchHost, const std::string& url) {
    const std::optional<Address> home = Parse(searchHost);
    const std::optional<Address> target = Parse(url);
    if (!home || !target)
        return false;
    if (home->scheme == "https" && target->scheme != "https")
        return false;
    if (NumericOrLoopback(home->host) || NumericOrLoopback(target->host))
        return home->host == target->host && home->port == target->port;
    if (home->host == target->host)
        return true;
    const std::optional<std::string> domain = RegistrableDomain(home->host);
    return domain && RegistrableDomain(target->host) == domain;
}

}  // namespace dp

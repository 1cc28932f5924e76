#include "net/WebRequest.h"

#include "net/HttpTransfer.h"
#include "net/MergeCookies.h"
#include "net/TextBetween.h"
#include "text/Text.h"

#include <algorithm>
#include <vector>

namespace dp {

// The handle keeps what a call set on it for the calls after it: its
// time-out, its proxy and credentials, and a redirect switch that a
// noRedirect call turns off for good.
struct RequestHandle::Impl {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;  // holds the handle's connections between calls
    int timeoutSeconds = 15;
    std::string proxy;  // UTF-8; "" ignores any proxy of the environment
    bool hasCredentials = false;
    bool credentialsForServer = false;
    std::string user;
    std::string password;
    bool followRedirects = true;

    Impl() {
        net_detail::EnsureCurlGlobalInit();
        easy = curl_easy_init();
        multi = curl_multi_init();
    }
    ~Impl() {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
    }
    bool Usable() const { return easy != nullptr && multi != nullptr; }
};

RequestHandle::RequestHandle() : m_impl(std::make_unique<Impl>()) {}
RequestHandle::~RequestHandle() = default;

namespace {

// The request headers as the request object holds them: a later header of the
// same name (any case) replaces the earlier one in its place, and an empty
// value removes it.
class HeaderList {
  public:
    void Set(std::string_view name, std::string_view value) {
        if (!IsValidName(name) || !IsValidValue(value))
            return;  // refused
        const std::string wireName(name);
        auto it = std::find_if(m_lines.begin(), m_lines.end(),
                               [&](const Line& line) { return SameName(line.name, wireName); });
        if (value.empty()) {
            if (it != m_lines.end())
                m_lines.erase(it);
            m_removed.push_back(wireName);
            return;
        }
        if (it != m_lines.end()) {
            it->name = wireName;
            it->value = value;
        } else {
            m_lines.push_back({wireName, std::string(value)});
        }
    }

    // The curl list: the lines in order, then the headers that curl must not
    // add on its own ("Name:" tells curl to leave one out).
    curl_slist* ToCurl() const {
        curl_slist* list = nullptr;
        auto add = [&list](const std::string& line) {
            if (curl_slist* next = curl_slist_append(list, line.c_str()))
                list = next;
        };
        for (const Line& line : m_lines)
            add(line.name + ": " + line.value);
        for (const std::string& name : m_removed)
            add(name + ":");
        for (const char* name : {"Expect", "Proxy-Connection"}) {
            if (!Has(name))
                add(std::string(name) + ":");
        }
        return list;
    }

  private:
    struct Line {
        std::string name;
        std::string value;
    };

    static bool SameName(std::string_view a, std::string_view b) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [&](char x, char y) { return lower(x) == lower(y); });
    }
    static bool IsValidName(std::string_view name) {
        if (name.empty())
            return false;
        for (const char c : name) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0' || c == ':')
                return false;
        }
        return true;
    }
    static bool IsValidValue(std::string_view value) {
        return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
    }
    bool Has(std::string_view name) const {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const Line& line) { return SameName(line.name, name); });
    }

    std::vector<Line> m_lines;
    std::vector<std::string> m_removed;
};

// Appends the default request headers that the header text lacks. The test
// is a case-sensitive search anywhere in the text.
void AddDefaultHeaders(std::string& headers) {
    static const struct {
        const char* searched;
        const char* line;
    } kDefaults[] = {
        {"Accept:", "Accept: */*"},
        {"Accept-Language:", "Accept-Language: zh-cn"},
        {"User-Agent:", "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"},
        {"Content-Type:", "Content-Type: application/x-www-form-urlencoded"},
    };
    for (const auto& entry : kDefaults) {
        if (headers.empty()) {
            headers = entry.line;
        } else if (Find(headers, entry.searched) < 1) {
            headers += "\r\n";
            headers += entry.line;
        }
    }
}

// One header line: name before the first ":", value after it, both trimmed.
void ApplyHeaderLine(HeaderList& list, std::string_view line) {
    const int colon = Find(line, ":");
    if (colon < 1)
        return;  // no name: the header is refused
    list.Set(Trim(line.substr(0, colon - 1)), Trim(line.substr(colon)));
}

// The first name=value pair of every "Set-Cookie" line, joined by "; ".
std::string GatherSetCookies(const std::string& responseHeaders) {
    std::string gathered;
    for (const std::string& line : Split(responseHeaders, "\r\n")) {
        if (Find(line, "Set-Cookie") < 1)
            continue;
        const std::string value = Find(line, ";") > 0
                                      ? TextBetween(line, "Set-Cookie:", ";")
                                      : Replace(line, "Set-Cookie:", "", 0, std::nullopt, true);
        gathered += Trim(value);
        gathered += "; ";
    }
    if (gathered.size() >= 2)
        gathered.resize(gathered.size() - 2);
    return gathered;
}

void SetProxy(CURL* easy, const RequestHandle::Impl& handle) {
    curl_easy_setopt(easy, CURLOPT_PROXY, handle.proxy.c_str());
    if (!handle.hasCredentials)
        return;
    const CURLoption user = handle.credentialsForServer ? CURLOPT_USERNAME : CURLOPT_PROXYUSERNAME;
    const CURLoption password =
        handle.credentialsForServer ? CURLOPT_PASSWORD : CURLOPT_PROXYPASSWORD;
    curl_easy_setopt(easy, user, handle.user.c_str());
    curl_easy_setopt(easy, password, handle.password.c_str());
}

}  // namespace

std::string WebRequest(const std::string& url, const WebRequestOptions& options) {
    if (options.responseStatus)
        *options.responseStatus = 0;
    if (options.failure)
        *options.failure = RequestFailure::ConnectionFailed;
    if (options.finalUrl)
        options.finalUrl->clear();
    std::unique_ptr<RequestHandle> ownHandle;
    RequestHandle* handleObject = options.requestObject;
    if (handleObject == nullptr) {
        ownHandle = std::make_unique<RequestHandle>();
        handleObject = ownHandle.get();
    }
    RequestHandle::Impl& handle = handleObject->impl();
    if (!handle.Usable())
        return {};
    CURL* easy = handle.easy;

    if (options.timeoutSeconds != -1) {
        handle.timeoutSeconds = options.timeoutSeconds < 1 ? 15 : options.timeoutSeconds;
    }
    if (!options.proxy.empty()) {
        handle.proxy = options.proxy;
        if (!options.proxyUser.empty()) {
            handle.hasCredentials = true;
            handle.credentialsForServer = options.proxyCredentialFlag.value_or(1) == 0;
            handle.user = options.proxyUser;
            handle.password = options.proxyPassword;
        }
    }
    if (options.noRedirect)
        handle.followRedirects = false;

    std::string headers = options.headers ? *options.headers : std::string();
    AddDefaultHeaders(headers);
    if (options.headers)
        *options.headers = headers;

    HeaderList headerList;
    std::string cookies = options.cookies ? *options.cookies : std::string();
    if (!cookies.empty())
        headerList.Set("Cookie", cookies);
    for (const std::string& line : Split(headers, "\r\n")) {
        if (!line.empty())
            ApplyHeaderLine(headerList, line);
    }

    const std::string body = options.bodyBytes.empty() ? options.body : options.bodyBytes;
    const bool post = options.method == 1;

    net_detail::TransferOutcome outcome;
    if (net_detail::HasHttpScheme(url)) {
        const std::string wireUrl = net_detail::EscapeUrl(url);
        curl_slist* headerLines = headerList.ToCurl();
        curl_easy_setopt(easy, CURLOPT_URL, wireUrl.c_str());
        // HTTP/1.1 as the request object spoke it, also where TLS could offer HTTP/2.
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
        if (post || !body.empty()) {
            // A GET carries its body too; an empty GET stays a plain GET.
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
            if (!post)
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerLines);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, handle.followRedirects ? 1L : 0L);
        SetProxy(easy, handle);
        outcome = net_detail::RunTransfer(easy, handle.multi,
                                          net_detail::SecondsToMs(handle.timeoutSeconds),
                                          options.cancel, options.maxResponseBytes);
        // Nothing the call owned stays referenced by a handle that lives on.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_slist_free_all(headerLines);
    }

    std::string responseHeaders;
    std::string result;
    if (outcome.completed) {
        // Header bytes are read as UTF-8, like the other texts on the wire.
        responseHeaders =
            Replace(outcome.headerText, "Set-Cookie", "Set-Cookie", 0, std::nullopt, true);
        result = std::move(outcome.body);
    }
    std::string setCookies = GatherSetCookies(responseHeaders);
    MergeCookies(cookies, setCookies);
    if (options.cookies)
        *options.cookies = cookies;
    if (options.setCookies)
        *options.setCookies = setCookies;
    if (options.responseHeaders)
        *options.responseHeaders = responseHeaders;
    if (options.responseStatus)
        *options.responseStatus = outcome.status;
    if (options.finalUrl)
        *options.finalUrl = outcome.effectiveUrl;
    if (options.failure)
        *options.failure = outcome.failure;
    return result;
}

}  // namespace dp

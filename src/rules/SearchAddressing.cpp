/*
 * Builds the request for one search page from a rule's templates. Fill swaps "{name}" placeholders
 * for values from an ordered list of pairs, and FillData does the same through a parsed JSON
 * template. BuildSearchRequest gathers the host, page, offset, scope and sort pairs. For a signed
 * rule it fills and signs the data first, and only then adds the signed values and the encoded
 * keyword for the URL template. The signature covers the data before percent-encoding, so the data
 * placed in the URL is encoded only after signing.
 */
#include "rules/SearchAddressing.h"

#include <nlohmann/json.hpp>

#include "text/Cp936.h"
#include "text/Md5.h"

namespace dp {

namespace {

// Upper-case hex digits, indexed by a nibble from 0 to 15.
constexpr char kHex[] = "0123456789ABCDEF";

using Variables = std::vector<std::pair<std::string, std::string>>;

// Replaces every "{name}" of the template whose name is given; others stay.
std::string Fill(const std::string& text, const Variables& variables) {
    std::string out;
    out.reserve(text.size() + 64);
    for (size_t i = 0; i < text.size();) {
        // A '{' with no later '}', or whose name is not listed, is copied as a plain byte and the
        // scan moves one byte on. The first pair with the name wins, so "a{x}b" with x=1 gives
        // "a1b", and with no x it stays "a{x}b".
        if (text[i] == '{') {
            const size_t close = text.find('}', i);
            if (close != std::string::npos) {
                const std::string name = text.substr(i + 1, close - i - 1);
                bool found = false;
                for (const auto& [n, value] : variables) {
                    if (n == name) {
                        out += value;
                        found = true;
                        break;
                    }
                }
                if (found) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

// The data of a signed request: the template's texts filled in, "{page}"
// alone made a number, and every object inside the data written as JSON text
// (the web client's way of sending its parameters).
nlohmann::ordered_json FillData(const nlohmann::ordered_json& value, const Variables& variables,
                                int page, bool top) {
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // Only a string that is exactly "{page}" becomes a JSON number; "p{page}" is filled as
        // text, giving "p2" for page 2.
        if (text == "{page}")
            return page;
        return Fill(text, variables);
    }
    if (value.is_object()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (const auto& [name, member] : value.items()) {
            nlohmann::ordered_json filled = FillData(member, variables, page, false);
            // Only members of the outermost object are turned into strings, and only when they are
            // objects: {"a":{"b":1}} becomes {"a":"{\"b\":1}"}. Deeper objects and all arrays stay
            // JSON values.
            out[name] = top && filled.is_object() ? nlohmann::ordered_json(filled.dump())
                                                  : std::move(filled);
        }
        return out;
    }
    if (value.is_array()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& member : value)
            out.push_back(FillData(member, variables, page, false));
        return out;
    }
    // Numbers, booleans and null pass through unchanged.
    return value;
}

}  // namespace

// Letters and digits are encoded too, so "ab" gives "%61%62"; the result is three times the
// input's length.
std::string PercentEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back('%');
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

std::string PercentEncodeReserved(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Letters, digits and - . _ ~ pass as they are, so "a b&c" gives "a%20b%26c".
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' ||
                                b == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

std::string RuleSearchHost(const RuleDefinition& rule, const std::string& searchHost,
                           bool searchHostChosen, const std::string& apiHost) {
    // A rule without a host of its own takes the search host, even when apiHost is given.
    if (rule.request.host.empty())
        return searchHost;
    if (!apiHost.empty())
        return apiHost;
    return searchHostChosen ? searchHost : rule.request.host;
}

std::string RequestSign(const std::string& token, const std::string& timeMs,
                        const std::string& appKey, const std::string& data) {
    // The parts are joined by '&' in this order, so token "k", time "123", app key "a" and data
    // "{}" hash the text "k&123&a&{}".
    return Md5Hex(token + "&" + timeMs + "&" + appKey + "&" + data);
}

RuleRequest BuildSearchRequest(const RuleDefinition& rule, const std::string& host,
                               const SearchQuery& query, const std::string& token, int64_t timeMs) {
    const SearchRequest& r = rule.request;
    const bool utf8 = r.keywordCharset == KeywordCharset::Utf8;
    // The keyword goes to the marketplace in the charset its rule names.
    const std::string keyword = utf8 ? query.keyword : Utf8ToGbkText(query.keyword);
    Variables variables = {
        {"host", host},
        {"page", std::to_string(query.page)},
        {"offset", std::to_string(static_cast<int64_t>(query.page - 1) * r.pageSize)},
    };
    // Source 1 takes the first scope's pairs and any other source the second; the sort is chosen
    // the same way. Fill uses the first pair with a name, so these come after host, page and
    // offset.
    for (const auto& v : r.scopes[query.source == 1 ? 0 : 1])
        variables.push_back(v);
    for (const auto& v : r.sorts[query.sort == 1 ? 0 : 1])
        variables.push_back(v);
    RuleRequest request;
    if (r.signedRequest.used) {
        // The data gets the keyword unencoded because it is JSON text; the URL's copy, added last,
        // is percent-encoded.
        Variables inData = variables;
        inData.emplace_back("keyword", keyword);
        const auto dataTemplate = nlohmann::ordered_json::parse(r.signedRequest.dataTemplate);
        // The replace handler puts U+FFFD in place of bytes that are not valid UTF-8 instead of
        // letting dump throw; indent -1 gives compact text.
        request.data = FillData(dataTemplate, inData, query.page, true)
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        const std::string t = std::to_string(timeMs);
        // The signature must be taken over the data exactly as sent, before its percent-encoded
        // form is added as a variable below.
        request.sign = RequestSign(token, t, r.signedRequest.appKey, request.data);
        variables.emplace_back("appKey", r.signedRequest.appKey);
        variables.emplace_back("t", t);
        variables.emplace_back("sign", request.sign);
        variables.emplace_back("data", PercentEncodeReserved(request.data));
    }
    // Added after the signed values, so every byte of the keyword reaches the URL as %XX.
    variables.emplace_back("keyword", PercentEncode(keyword));
    // Placeholders that no variable names remain in the URL literally.
    request.url = Fill(r.url, variables);
    return request;
}

}  // namespace dp

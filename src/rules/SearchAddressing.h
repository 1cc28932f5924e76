#pragma once
// The request a rule makes for one search page. Pure functions; any thread
// may call them.
#include <cstdint>
#include <string>

#include "rules/RuleDefinition.h"

namespace dp {

struct SearchQuery {
    std::string keyword;  // as typed
    int source = 1;       // 1 全网, 2 天猫
    int sort = 1;         // 1 人气, 2 销量
    int page = 1;         // 1..3
};

struct RuleRequest {
    std::string url;  // ASCII only
    // A signed request's data as sent (UTF-8 JSON, before percent-encoding)
    // and its signature; "" for another.
    std::string data;
    std::string sign;
};

// Every byte of the text as "%XX" (upper-case hex digits); "" stays "".
std::string PercentEncode(const std::string& text);
// Every byte but A-Z a-z 0-9 - . _ ~ as "%XX" (upper case).
std::string PercentEncodeReserved(const std::string& bytes);

// The host a rule's search goes to: `apiHost` when given; else the search
// host when the rule has no host of its own or the search host was chosen
// (`searchHostChosen`, as against a local marketplace); else the rule's.
std::string RuleSearchHost(const RuleDefinition& rule, const std::string& searchHost,
                           bool searchHostChosen, const std::string& apiHost);

// The request for the query on `host`. A signed request takes the token (""
// without one) and the time in milliseconds.
RuleRequest BuildSearchRequest(const RuleDefinition& rule, const std::string& host,
                               const SearchQuery& query, const std::string& token = {},
                               int64_t timeMs = 0);

// The signature of the marketplace's web client: the lower-case hex MD5 of
// token & t & appKey & data.
std::string RequestSign(const std::string& token, const std::string& timeMs,
                        const std::string& appKey, const std::string& data);

}  // namespace dp

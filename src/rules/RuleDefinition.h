#pragma once
// What a page rule says, field by field, as ParseRule read it. Its texts are
// UTF-8, as are the answers they are matched against once decoded
// (AnswerText).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rules/PageOutcome.h"

namespace dp {

struct RuleLimits {
    size_t searchAnswerBytes = 8u << 20;  // the cap of a search answer
    size_t serviceAnswerBytes = 256u << 10;
    size_t itemPageBytes = 4u << 20;
    uint32_t matchLimit = 10'000'000;  // PCRE2 match limit of each pattern search
    uint32_t depthLimit = 1'000'000;   // PCRE2 depth limit
};
// No rule may set a limit above these.
inline constexpr RuleLimits kMaxRuleLimits{32u << 20, 4u << 20, 16u << 20, 10'000'000, 1'000'000};

enum class KeywordCharset { Gbk, Utf8 };
enum class AnswerKind { Html, Json, Jsonp };

// Where a marker is looked for.
enum class MarkerPlace {
    Address,  // the address the answer came from, after any redirects
    Page,     // the page text, as decoded (AnswerText)
    Status,   // the HTTP status code (the marker's text is its decimal)
};

struct PageMarker {
    PageOutcome outcome;
    MarkerPlace place;
    // UTF-8; an ASCII letter matches either case. A Page marker of outcome
    // Normal is a piece of the item list markup that the item patterns
    // expect; one of outcome MarkupChanged is a sign of a search page.
    std::string text;
};

// The signed request of the marketplace's web client ("mtop"): a token from
// a cookie, a time, an app key and the data, signed with MD5.
struct SignedRequest {
    bool used = false;
    std::string appKey;
    std::string tokenCookie;   // "_m_h5_tk"; its value is "<token>_<expiry ms>"
    std::string dataTemplate;  // JSON text of the data object, with {…} variables
    int tokenRetries = 2;      // fresh tokens asked for per page at most
};

// A search request. The URL template's variables: {host}, {keyword},
// {page} (1..3), {offset} ((page - 1) * pageSize), the variables of the
// chosen scope and sort, and for a signed request {appKey}, {t}, {sign} and
// {data}.
struct SearchRequest {
    std::string method = "GET";
    std::string host;  // "" the search host; else the rule's own (the API host)
    std::string url;
    std::array<std::vector<std::pair<std::string, std::string>>, 2> scopes;  // 全网, 天猫
    std::array<std::vector<std::pair<std::string, std::string>>, 2> sorts;   // 人气, 销量
    KeywordCharset keywordCharset = KeywordCharset::Gbk;
    std::vector<std::pair<std::string, std::string>> headers;
    bool loginCookie = true;
    int pageSize = 44;
    SignedRequest signedRequest;
};

enum class ItemField { Id, Title, Price, Count, Seller, Address };
inline constexpr int kItemFieldCount = 6;
inline constexpr std::array<const char*, kItemFieldCount> kItemFieldNames = {
    "id", "title", "price", "count", "seller", "address"};

// A code of a JSON answer's "ret" and what it means.
enum class RetMeaning { Items, Token, Login, Verification, Refused, OwnFault };
struct RetCode {
    std::string prefix;  // matched at the start of the first ret text
    RetMeaning meaning;
};

struct SearchAnswerRule {
    AnswerKind kind = AnswerKind::Html;
    KeywordCharset charset = KeywordCharset::Gbk;  // of the answer's text
    // Html: one pattern per sort (人气, 销量), the group names taken
    // out; the group number of each field.
    std::array<std::string, 2> patterns;
    std::array<std::array<int, kItemFieldCount>, 2> groups{};
    // Json and Jsonp: dotted paths.
    std::string retPath;
    std::string itemsPath;
    std::array<std::string, kItemFieldCount> fieldPaths;
    std::vector<RetCode> retCodes;
    // Titles hold markup and entities: shown as plain text.
    bool plainTitles = false;
    // Counts are written "1.5万+人收货": read as whole numbers.
    bool countForms = false;
};

// Where a lookup finds the delisting time in its answer.
enum class FindKind { Between, Pattern, JsonPath };
struct LookupFind {
    FindKind kind = FindKind::Between;
    std::string first;   // Between: the text before; Pattern: the pattern; JsonPath: the path
    std::string second;  // Between: the text after
};

struct LookupRule {
    std::string method = "GET";  // "POST" sends the body
    std::string path;            // on the source's host; item page: the item's address
    std::string body;            // template: {url}, {id}, {查询} form-encoded
    LookupFind find;
};

struct RuleCase {
    std::string name;
    bool lookup = false;
    // A search case: the answer, the sort it was asked with, and either the
    // items it must read or the outcome.
    int sort = 1;
    int status = 200;
    std::string finalUrl;
    std::string answer;  // in the answer's charset
    PageOutcome outcome = PageOutcome::Normal;
    std::vector<std::array<std::string, kItemFieldCount>> items;
    // A lookup case: the source and the time it must find ("" none).
    LookupSource source = LookupSource::ServiceA;
    std::string time;
};

struct RuleDefinition {
    std::string name;
    std::string date;
    RuleLimits limits;
    SearchRequest request;
    SearchAnswerRule answer;
    std::vector<PageMarker> markers;
    std::array<LookupRule, kLookupSourceCount> lookups;
    std::vector<RuleCase> cases;
};

}  // namespace dp

/*
 * Parses JSON only after a cheap scan shows its nesting stays within kMaxJsonDepth, then reads
 * values by dotted paths. The parse calls pass no callback and turn exceptions off, so malformed
 * text yields a discarded value that becomes nullopt; AtPath walks a parsed document by pointer,
 * ValueText renders what it finds, and JsonpBody strips a JSONP call before parsing.
 */
#include "rules/JsonAccess.h"

#include <charconv>

namespace dp {

namespace {

// Counts open brackets outside string literals; a backslash skips the escaped character, so \"
// does not end a string. Only the depth reached matters here; the parser judges balance.
bool NestingWithin(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxJsonDepth)
                return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<nlohmann::ordered_json> ParseBoundedOrderedJson(std::string_view text) {
    if (!NestingWithin(text))
        return std::nullopt;
    nlohmann::ordered_json document =
        nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded())
        return std::nullopt;
    return document;
}

std::optional<nlohmann::json> ParseBoundedJson(std::string_view text) {
    if (!NestingWithin(text))
        return std::nullopt;
    nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded())
        return std::nullopt;
    return document;
}

const nlohmann::json* AtPath(const nlohmann::json& document, std::string_view path) {
    const nlohmann::json* at = &document;
    while (!path.empty()) {
        const size_t dot = path.find('.');
        const std::string_view step = path.substr(0, dot);
        // Example "data.items.0": steps "data", "items", "0"; the last step empties path and ends
        // the loop.
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
        if (at->is_object()) {
            const auto it = at->find(std::string(step));
            if (it == at->end())
                return nullptr;
            at = &*it;
        } else if (at->is_array()) {
            size_t index = 0;
            // The whole step must be a decimal index inside the array; "01" reads as 1.
            const auto [end, error] =
                std::from_chars(step.data(), step.data() + step.size(), index);
            if (error != std::errc() || end != step.data() + step.size() || index >= at->size())
                return nullptr;
            at = &(*at)[index];
        } else {
            return nullptr;
        }
    }
    return at;
}

std::optional<std::string> ValueText(const nlohmann::json* value) {
    if (value == nullptr)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    // dump writes 12.5 as "12.5" and true as "true"; null, objects and arrays give nullopt.
    if (value->is_number() || value->is_boolean())
        return value->dump();
    return std::nullopt;
}

std::string_view JsonpBody(std::string_view text) {
    // Only a "(" before any "{" or "[" marks a call; the body ends at the last ")", so
    // "cb({...});" gives "{...}".
    const size_t open = text.find_first_of("({[");
    if (open == std::string_view::npos || text[open] != '(')
        return text;
    const size_t close = text.rfind(')');
    if (close == std::string_view::npos || close < open)
        return text;
    return text.substr(open + 1, close - open - 1);
}

}  // namespace dp

#pragma once
// The few ways the rules read JSON: bounded nesting before parsing, dotted
// paths into a document, a value as text.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace dp {

// Deeper documents are refused before nlohmann sees them.
inline constexpr int kMaxJsonDepth = 64;

// The document, or nullopt for malformed JSON or nesting deeper than
// kMaxJsonDepth.
std::optional<nlohmann::json> ParseBoundedJson(std::string_view text);
// The same, keeping the order of every object's members (a rule file).
std::optional<nlohmann::ordered_json> ParseBoundedOrderedJson(std::string_view text);

// The value at "data.itemsArray" or "ret.0" (a number indexes an array);
// nullptr where the path leads nowhere. "" is the document itself.
const nlohmann::json* AtPath(const nlohmann::json& document, std::string_view path);

// A string as it is, a number or boolean as JSON writes it; nullopt for
// anything else.
std::optional<std::string> ValueText(const nlohmann::json* value);

// The JSON inside "callback( … )" (a JSONP answer), or the text itself when
// there is no call around it.
std::string_view JsonpBody(std::string_view text);

}  // namespace dp

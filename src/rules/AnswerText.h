#pragma once
// An answer's body as the core reads it: UTF-8. The marketplace writes its
// pages in GBK; what an answer says of its own charset decides, and the
// rule's charset stands for an answer that says nothing.
#include <string>
#include <string_view>

#include "rules/RuleDefinition.h"

namespace dp {

// The charset an answer names: its Content-Type header's, else that of a
// meta tag near the page's beginning; nothing when it names none.
std::string_view DeclaredCharset(std::string_view responseHeaders, std::string_view body);

// `bytes` (zero bytes turned into blanks) as UTF-8: decoded from GBK when the
// answer names a GBK charset, or names none and `otherwise` is GBK; else taken
// as UTF-8, each byte that begins no character becoming "?".
std::string AnswerText(std::string bytes, std::string_view responseHeaders,
                       KeywordCharset otherwise);

}  // namespace dp

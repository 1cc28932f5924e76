/*
 * Turns a fetched body into UTF-8 text by first finding the charset the answer names.
 * DeclaredCharset reads the last Content-Type header line, then the meta tags in the first
 * kMetaReach bytes, and KnownCharset folds every name into "gbk" or "utf-8"; AnswerText then
 * decodes GBK or repairs UTF-8. Every search runs on lower-cased copies, so the helpers test only
 * lower-case letters.
 */
#include "rules/AnswerText.h"

#include "text/Cp936.h"
#include "text/Text.h"
#include "text/Utf8.h"

namespace dp {

namespace {

// Where a meta tag may name the charset: browsers look this far.
constexpr size_t kMetaReach = 1024;

// Lower case only, because callers pass lower-cased copies; a quote, ";", space or trailing CR
// ends the name.
bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The name after the first "charset=" of `text` (already in lower case), a
// quote before it skipped; "" when there is none.
std::string_view CharsetAfter(std::string_view text) {
    const size_t at = text.find("charset=");
    if (at == std::string_view::npos)
        return {};
    size_t begin = at + 8;
    while (begin < text.size() && (text[begin] == '"' || text[begin] == '\'' || text[begin] == ' '))
        ++begin;
    size_t end = begin;
    while (end < text.size() && IsNameCharacter(text[end]))
        ++end;
    return text.substr(begin, end - begin);
}

// Any other non-empty name counts as UTF-8, e.g. "iso-8859-1" gives "utf-8"; the returned views
// point at literals, so they outlive the lowered copies they were read from.
std::string_view KnownCharset(std::string_view name) {
    for (std::string_view gbk : {"gbk", "gb2312", "gb18030", "cp936", "x-gbk", "windows-936"}) {
        if (name == gbk)
            return "gbk";
    }
    return name.empty() ? std::string_view() : std::string_view("utf-8");
}

std::string_view ContentTypeLine(std::string_view headers) {
    // The last response's header lines; each ends with CR LF.
    std::string_view found;
    for (size_t begin = 0; begin < headers.size();) {
        size_t end = headers.find('\n', begin);
        if (end == std::string_view::npos)
            end = headers.size();
        const std::string_view line = headers.substr(begin, end - begin);
        // A later line overwrites found, so among several Content-Type lines the last decides; the
        // value keeps its leading space and any trailing CR.
        if (line.size() > 13 && AsciiLower(std::string(line.substr(0, 13))) == "content-type:")
            found = line.substr(13);
        begin = end + 1;
    }
    return found;
}

}  // namespace

std::string_view DeclaredCharset(std::string_view responseHeaders, std::string_view body) {
    const std::string header = AsciiLower(std::string(ContentTypeLine(responseHeaders)));
    if (const std::string_view named = KnownCharset(CharsetAfter(header)); !named.empty())
        return named;
    const std::string start = AsciiLower(std::string(body.substr(0, kMetaReach)));
    for (size_t at = start.find("<meta"); at != std::string::npos;
         at = start.find("<meta", at + 5)) {
        const size_t close = start.find('>', at);
        const std::string_view tag = std::string_view(start).substr(at, close - at);
        if (const std::string_view named = KnownCharset(CharsetAfter(tag)); !named.empty())
            return named;
    }
    return {};
}

std::string AnswerText(std::string bytes, std::string_view responseHeaders,
                       KeywordCharset otherwise) {
    // declared points at a literal, not into bytes, so moving bytes into PageText on the next
    // lines leaves it valid.
    const std::string_view declared = DeclaredCharset(responseHeaders, bytes);
    const bool gbk = declared.empty() ? otherwise == KeywordCharset::Gbk : declared == "gbk";
    const std::string text = PageText(std::move(bytes));
    if (gbk)
        return GbkToUtf8(text);
    return ValidUtf8Prefix(text) == text.size() ? text : WellFormedUtf8(text);
}

}  // namespace dp

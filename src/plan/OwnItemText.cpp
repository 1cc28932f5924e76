/*
 * Turns pasted text or table columns into a list of distinct item ids with optional titles, and
 * words the result for the seller. ParseOwnItemText splits the text into lines and tokens, pulls
 * ids from each token with IdsOfToken, deduplicates them through a map from id to index in items,
 * and may attach the rest of the line as a title. OwnItemColumns applies the same deduplication to
 * ready-made id and title cells, one row per Add, and OwnItemsFromColumns drives it. Both routes
 * end in Limited or a whole refusal, and OwnItemParseSummary reads the resulting OwnItemParse.
 */
#include "plan/OwnItemText.h"

#include <algorithm>
#include <unordered_map>

#include "text/Number.h"
#include "text/Utf8.h"

namespace dp {

namespace {

// The marketplace's item ids have 8 to 13 digits: a shorter number is a
// price, a count or a typo, a longer one an order or a phone number.
constexpr size_t kMinDigits = 8;
constexpr size_t kMaxDigits = 13;
// At most this many line numbers of each kind appear in the summary.
constexpr int kLinesShown = 10;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A neighbour of this kind joins digits into a longer word.
bool IsWordByte(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Bytes that end a token: white space, the list separators sellers use, and
// every non-ASCII character (a Chinese word next to an id ends it).
bool EndsToken(char c) {
    // Every byte of a multi-byte UTF-8 character is 0x80 or above, so each one ends a token, and a
    // token never starts or stops inside a character.
    const auto b = static_cast<unsigned char>(c);
    return b <= 0x20 || b >= 0x7F || c == ',' || c == ';' || c == '|';
}

struct Token {
    size_t begin = 0;
    size_t end = 0;
};

// The next token at or after `from`, walking whole characters; end ==
// begin when there is none.
Token NextToken(std::string_view line, size_t from) {
    size_t i = from;
    // Separators are skipped a whole character at a time; the token itself is pure ASCII, so it
    // advances byte by byte. In "商品12345678 x" the token begins at the first digit.
    while (i < line.size() && EndsToken(line[i]))
        i += Utf8CharLength(line, i);
    Token token{i, i};
    while (token.end < line.size() && !EndsToken(line[token.end]))
        ++token.end;
    return token;
}

bool IsAddress(std::string_view token) {
    // When any of these marks is present, only the address patterns below give ids; a bare run of
    // digits inside the address does not.
    return token.find("id=") != std::string_view::npos ||
           token.find("://") != std::string_view::npos || token.starts_with("www.") ||
           token.find(".htm") != std::string_view::npos;
}

bool IdLength(size_t digits) {
    return digits >= kMinDigits && digits <= kMaxDigits;
}

// A short link of the marketplace's app ("https://m.tb.cn/h.…"): only the
// marketplace can tell which item it opens.
bool IsShortLink(std::string_view token) {
    const size_t at = token.find("tb.cn/");
    // The match must start the token or follow a dot or slash, so "m.tb.cn/" counts and "xtb.cn/"
    // does not.
    return at != std::string_view::npos &&
           (at == 0 || token[at - 1] == '.' || token[at - 1] == '/');
}

// The ids of one token, in order.
void IdsOfToken(std::string_view token, std::vector<std::string>& ids) {
    if (IsAddress(token)) {
        // The mobile item page: "a.m.taobao.com/i<ID>.htm".
        for (size_t at = token.find("/i"); at != std::string_view::npos;
             at = token.find("/i", at + 1)) {
            // Both patterns scan the whole token, so a token holding both gives its /i ids first
            // and its id= ids after, not in position order; the caller drops any id found twice.
            size_t end = at + 2;
            while (end < token.size() && IsDigit(token[end]))
                ++end;
            // The digits must be followed directly by ".htm", so "/i123456789_1.htm" gives
            // nothing.
            if (IdLength(end - (at + 2)) && token.substr(end).starts_with(".htm"))
                ids.emplace_back(token.substr(at + 2, end - (at + 2)));
        }
        // Only the parameter "id" itself; "skuId=" or "userid=" name other things.
        for (size_t at = token.find("id="); at != std::string_view::npos;
             at = token.find("id=", at + 1)) {
            // A letter, digit or underscore before it means a longer parameter name; "?id=" and
            // "&id=" pass.
            if (at > 0 && IsWordByte(token[at - 1]))
                continue;
            size_t end = at + 3;
            while (end < token.size() && IsDigit(token[end]))
                ++end;
            const size_t digits = end - (at + 3);
            // A run outside 8 to 13 digits is skipped whole, not cut to length, so a 15-digit
            // value gives no id.
            if (IdLength(digits))
                ids.emplace_back(token.substr(at + 3, digits));
        }
        return;
    }
    // Each maximal run of digits is judged on its own: "12345678-87654321" gives two ids, since a
    // hyphen is neither a word byte nor a dot.
    for (size_t i = 0; i < token.size();) {
        if (!IsDigit(token[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < token.size() && IsDigit(token[end]))
            ++end;
        const size_t digits = end - i;
        // A decimal point or a letter next to the digits makes them part of
        // something else (a price, a code).
        const bool before = i > 0 && (IsWordByte(token[i - 1]) || token[i - 1] == '.');
        const bool after = end < token.size() && (IsWordByte(token[end]) || token[end] == '.');
        // In "12.3456789012" both runs touch the dot and neither is taken; "SKU123456789" fails on
        // the letter before it.
        if (!before && !after && IdLength(digits))
            ids.emplace_back(token.substr(i, digits));
        i = end;
    }
}

bool StartsTitle(std::string_view rest) {
    // A single space is not enough, so "12345678 red" gives no title.
    return rest.starts_with('\t') || rest.starts_with("  ");
}

// True when the rest of the line holds nothing but ids.
bool OnlyIds(std::string_view rest) {
    std::vector<std::string> ids;
    bool any = false;
    // An empty rest gives false, since `any` stays false.
    for (Token t = NextToken(rest, 0); t.begin < rest.size(); t = NextToken(rest, t.end)) {
        if (static_cast<unsigned char>(rest[t.begin]) >= 0x80)
            return false;
        ids.clear();
        IdsOfToken(rest.substr(t.begin, t.end - t.begin), ids);
        if (ids.empty())
            return false;
        any = true;
    }
    // Non-ASCII characters between tokens are words, not separators.
    for (char c : rest)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return any;
}

bool IsSpaceAt(std::string_view text, size_t i) {
    // Besides space and tab, the three-byte sequence compared here counts as blank; substr clamps
    // at the end, so a short tail compares unequal.
    return text[i] == ' ' || text[i] == '\t' || text.substr(i, 3) == "\xE3\x80\x80";
}

std::string TrimTitle(std::string_view text) {
    // begin stays npos until the first non-blank character and end moves past each later one, so
    // inner blanks are kept and only the ends are cut; an all-blank text gives an empty string.
    size_t begin = std::string_view::npos;
    size_t end = 0;
    for (size_t i = 0; i < text.size(); i += Utf8CharLength(text, i)) {
        if (IsSpaceAt(text, i))
            continue;
        if (begin == std::string_view::npos)
            begin = i;
        end = i + Utf8CharLength(text, i);
    }
    return begin == std::string_view::npos ? std::string()
                                           : std::string(text.substr(begin, end - begin));
}

// A line of only these blanks is not reported as ignored.
bool Blank(std::string_view line) {
    for (size_t i = 0; i < line.size(); i += Utf8CharLength(line, i)) {
        if (!IsSpaceAt(line, i))
            return false;
    }
    return true;
}

// ok stays false and items stay empty, so a refused parse takes nothing.
OwnItemParse RefusedWhole(OwnItemRefusal refusal, std::string message) {
    OwnItemParse parse;
    parse.refusal = refusal;
    parse.message = std::move(message);
    return parse;
}

OwnItemParse SpreadsheetNumberRefused(int line, std::string_view number) {
    return RefusedWhole(OwnItemRefusal::SpreadsheetNumber,
                        "第" + IntegerToText(line) + "行的“" + std::string(number) +
                            "”是被电子表格改成科学计数法的商品ID，末几位已经丢失，无法还原。"
                            "请在电子表格里把商品ID这一列设为“文本”格式，重新导出后再导入。");
}

// With the count when all of them were read; a file read record by record
// stops at the first id past the limit, and says so.
OwnItemParse TooManyIds(size_t count, bool allRead) {
    // With allRead the message gives the exact count; otherwise it says only that the count passed
    // kMaxOwnItems, because the reader stopped at the first extra id.
    return RefusedWhole(OwnItemRefusal::TooManyIds,
                        "宝贝ID太多（" + (allRead ? std::string() : "超过") +
                            IntegerToText(static_cast<int64_t>(allRead ? count : kMaxOwnItems)) +
                            std::string(allRead ? "个，最多2000个），没有读取。请分批处理。"
                                                : "个），没有读取。请分批处理。"));
}

OwnItemParse Limited(OwnItemParse parse) {
    // ok becomes true only here, after the count is checked; 2001 ids refuse the whole input.
    if (parse.items.size() > static_cast<size_t>(kMaxOwnItems))
        return TooManyIds(parse.items.size(), true);
    parse.ok = true;
    return parse;
}

void NoteIgnoredLine(OwnItemParse& parse, int line) {
    // Past kIgnoredLinesKept the line is still counted, so ignoredCount can exceed the list's
    // size.
    if (parse.ignoredLines.size() < kIgnoredLinesKept)
        parse.ignoredLines.push_back(line);
    ++parse.ignoredCount;
}

}  // namespace

OwnItemParse ParseOwnItemText(std::string_view whole) {
    // An oversized text is refused before any line is read.
    if (whole.size() > kMaxOwnItemTextBytes) {
        return RefusedWhole(OwnItemRefusal::TooLarge,
                            "文字太长（" + IntegerToText(static_cast<int64_t>(whole.size())) +
                                "字节，最多1 MiB），没有读取。请分批粘贴。");
    }
    OwnItemParse parse;
    std::unordered_map<std::string, size_t> seen;
    std::vector<std::string> ids;
    int lineNo = 0;
    size_t lineStart = 0;
    // After a final line break the loop runs once more on an empty last line; that line counts in
    // lineNo but is blank and never noted. An empty text is one empty line and gives an ok parse
    // with no items.
    while (lineStart <= whole.size()) {
        // LF, CR LF and a lone CR each end a line.
        size_t lineEnd = whole.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = whole.size();
        const std::string_view line = whole.substr(lineStart, lineEnd - lineStart);
        ++lineNo;
        // A CR directly followed by LF is skipped as one break, so "a\r\nb" is two lines and
        // "a\r\rb" is three.
        lineStart = lineEnd + (whole.substr(lineEnd, 2) == "\r\n" ? 2 : 1);

        bool lineHasId = false;
        bool shortLink = false;
        for (Token t = NextToken(line, 0); t.begin < line.size(); t = NextToken(line, t.end)) {
            const std::string_view token = line.substr(t.begin, t.end - t.begin);
            // One scientific-notation token refuses the whole text at once, even after earlier
            // lines gave ids.
            if (IsSpreadsheetNumber(token))
                return SpreadsheetNumberRefused(lineNo, token);
            shortLink = shortLink || IsShortLink(token);
            ids.clear();
            IdsOfToken(line.substr(t.begin, t.end - t.begin), ids);
            if (ids.empty())
                continue;
            lineHasId = true;
            size_t last = 0;
            for (std::string& id : ids) {
                // seen maps each id to its index in items, so a repeat finds the item it names and
                // a title on its line can go to that first item.
                const auto [it, added] = seen.emplace(id, parse.items.size());
                if (added) {
                    parse.items.push_back({std::move(id), {}, lineNo});
                } else {
                    ++parse.repeats;
                }
                // last is the item of the token's final id, the one that a title after this token
                // belongs to.
                last = it->second;
            }
            const std::string_view rest = line.substr(t.end);
            if (StartsTitle(rest) && !OnlyIds(rest)) {
                std::string& title = parse.items[last].title;
                if (title.empty())
                    title = TrimTitle(rest);
                // The title ends the line: ids inside it are not taken, so "12345678  红色 23456789"
                // gives one item.
                break;
            }
        }
        // A line with a short link and no id is listed separately up to kIgnoredLinesKept; past
        // that it only adds to ignoredCount.
        if (!lineHasId && shortLink && parse.shortLinkLines.size() < kIgnoredLinesKept)
            parse.shortLinkLines.push_back(lineNo);
        else if (!lineHasId && shortLink)
            ++parse.ignoredCount;
        else if (!lineHasId && !Blank(line))
            NoteIgnoredLine(parse, lineNo);
        if (lineEnd == whole.size())
            break;
    }
    return Limited(std::move(parse));
}

bool IsSpreadsheetNumber(std::string_view text) {
    // d[.ddd]E[+]dd, as spreadsheets write a number too long for the cell.
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        return i - from;
    };
    // Exactly one leading digit, so "12E5" is not this form.
    if (digits() != 1)
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i >= text.size() || (text[i] != 'E' && text[i] != 'e'))
        return false;
    ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    const size_t start = i;
    // The exponent must be digits that run to the end, so "1.5E-7" and "6.8E+11x" fail.
    if (digits() == 0 || i != text.size())
        return false;
    // "6.82853E+11" has exponent 11 and is caught; "1E4" is too small.
    return TextToInteger(text.substr(start)) >= 5;
}

bool OwnItemColumns::Add(const std::string& id, const std::string& title, int line) {
    // Once refused, every later row is turned away so the caller can stop reading.
    if (m_refused)
        return false;
    if (IsSpreadsheetNumber(id)) {
        // Replacing m_parse drops every item taken so far.
        m_parse = SpreadsheetNumberRefused(line, id);
        m_refused = true;
        return false;
    }
    // A cell must be the id alone, 8 to 13 digits and nothing else; ids are not searched for
    // inside it.
    const bool digits =
        IdLength(id.size()) && id.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) {
        NoteIgnoredLine(m_parse, line);
        // A cell that is not an id names its line, and reading goes on.
        return true;
    }
    const auto [it, added] = m_seen.emplace(id, m_parse.items.size());
    if (added) {
        // The 2001st distinct id refuses at once; repeats do not count toward the limit.
        if (m_parse.items.size() >= static_cast<size_t>(kMaxOwnItems)) {
            m_parse = TooManyIds(m_parse.items.size() + 1, false);
            m_refused = true;
            return false;
        }
        m_parse.items.push_back({id, title, line});
    } else {
        ++m_parse.repeats;
        // A repeat can supply a title that the first mention lacked, but never replaces one
        // already given.
        if (m_parse.items[it->second].title.empty())
            m_parse.items[it->second].title = title;
    }
    return true;
}

OwnItemParse OwnItemColumns::Finish() {
    m_seen.clear();
    if (m_refused)
        return std::move(m_parse);
    return Limited(std::move(m_parse));
}

OwnItemParse OwnItemsFromColumns(const std::vector<std::pair<std::string, std::string>>& idTitles,
                                 int firstLine, const std::vector<int>& lines) {
    OwnItemColumns columns;
    int record = firstLine - 1;
    for (size_t r = 0; r < idTitles.size(); ++r) {
        const auto& [id, title] = idTitles[r];
        // Line numbers from `lines` are used while they last, then counting goes on from the last
        // one: lines {2, 5} with three pairs give 2, 5, 6; no lines and firstLine 2 give 2, 3, 4.
        record = r < lines.size() ? lines[r] : record + 1;
        if (!columns.Add(id, title, record))
            break;
    }
    return columns.Finish();
}

std::string OwnItemAddress(const std::string& searchHost, const std::string& itemId) {
    const std::string_view host = searchHost;
    // Any subdomain such as "s.taobao.com" maps to the one item host; a bare "taobao.com" lacks
    // the leading dot and falls through.
    if (host.ends_with(".taobao.com") || host.ends_with(".tmall.com"))
        return "https://item.taobao.com/item.htm?id=" + itemId;
    return std::string(host.ends_with('/') ? host.substr(0, host.size() - 1) : host) +
           "/item.htm?id=" + itemId;
}

std::string OwnItemParseSummary(const OwnItemParse& parse) {
    if (!parse.ok)
        return parse.message;
    std::string text = "读到" + IntegerToText(static_cast<int64_t>(parse.items.size())) + "件宝贝";
    if (parse.repeats > 0)
        text += "（重复的ID " + IntegerToText(parse.repeats) + "次，只计一次）";
    if (!parse.ignoredLines.empty()) {
        text += "；忽略了没有商品ID的第";
        const size_t shown = std::min(parse.ignoredLines.size(), static_cast<size_t>(kLinesShown));
        for (size_t i = 0; i < shown; ++i)
            text += (i ? "、" : std::string()) + IntegerToText(parse.ignoredLines[i]);
        text += "行";
        // The total is the larger of the count and the list length; the suffix appears only when
        // more lines were ignored than the 10 shown.
        const int ignored =
            std::max(parse.ignoredCount, static_cast<int>(parse.ignoredLines.size()));
        if (static_cast<int>(shown) < ignored)
            text += "等" + IntegerToText(ignored) + "行";
    }
    // Short-link lines are listed up to 10, with no total.
    if (!parse.shortLinkLines.empty()) {
        text += "；第";
        const size_t shown =
            std::min(parse.shortLinkLines.size(), static_cast<size_t>(kLinesShown));
        for (size_t i = 0; i < shown; ++i)
            text += (i ? "、" : std::string()) + IntegerToText(parse.shortLinkLines[i]);
        text +=
            "行是淘宝短链接，不联网读不出商品ID：请在浏览器里打开它，"
            "把宝贝页面的网址粘贴过来";
    }
    return text + "。";
}

}  // namespace dp

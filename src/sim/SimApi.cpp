/*
 * Serves the simulator's search API: ParseApiQuery unpacks the percent-encoded query and the JSON
 * string nested inside its data field into keyword, source, sort and page. ApiAnswer turns
 * generated items into a JSONP answer, with ApiTitle highlighting the keyword and ApiSalesText
 * rounding the sales counts into text.
 */
#include "sim/SimApi.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace dp::sim {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes "%XX" escapes with two hex digits; a malformed or cut-off escape is kept as written, and
// '+' stays a plus sign.
std::string Decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty())
        return text;
    // The search resumes after the inserted text, so replacing "&" with "&amp;" never reprocesses
    // its own output; an empty pattern returns the text unchanged.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

ApiQuery ParseApiQuery(const std::string& query) {
    ApiQuery q;
    size_t start = 0;
    // The <= bound also handles the empty piece after a trailing '&'. Pieces without '=' and
    // unknown names are skipped, and a repeated name keeps its last value.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            const std::string name = pair.substr(0, eq);
            const std::string value = Decode(pair.substr(eq + 1));
            if (name == "data")
                q.data = value;
            else if (name == "t")
                q.t = value;
            else if (name == "sign")
                q.sign = value;
            else if (name == "appKey")
                q.appKey = value;
        }
        start = end + 1;
    }
    // Parsing without exceptions yields a discarded value on bad JSON, so the query comes back
    // with ok still false.
    const auto data = nlohmann::json::parse(q.data, nullptr, false);
    if (!data.is_object() || !data.contains("params") || !data["params"].is_string())
        return q;
    // The params field is itself a JSON text inside a string, hence the second parse.
    const auto params = nlohmann::json::parse(data["params"].get<std::string>(), nullptr, false);
    if (!params.is_object())
        return q;
    // The query counts as ok once params is an object, even when it lacks "q" and the keyword is
    // empty. Only "mall" selects source 2 and only "_sale" selects sort 2; a page that is not an
    // integer becomes 1, and a lower one is raised to 1.
    q.keyword = params.value("q", std::string());
    q.source = params.value("tab", std::string()) == "mall" ? 2 : 1;
    q.sort = params.value("sort", std::string()) == "_sale" ? 2 : 1;
    q.page = params.contains("page") && params["page"].is_number_integer()
                 ? std::max(1, params["page"].get<int>())
                 : 1;
    q.ok = true;
    return q;
}

std::string ApiSalesText(const std::string& count, bool receipts) {
    // Rounds the way the marketplace shows sales, e.g. 999 gives "999", 1234 gives "1200+", 20000
    // gives "2万+" and 25600 gives "2.5万+"; text that is not a number counts as 0.
    const long long n = std::atoll(count.c_str());
    std::string number;
    if (n < 1000)
        number = std::to_string(n);
    else if (n < 10000)
        number = std::to_string(n / 100 * 100) + "+";
    else if (n / 1000 % 10 == 0)
        number = std::to_string(n / 10000) + "万+";
    else
        number = std::to_string(n / 10000) + "." + std::to_string(n / 1000 % 10) + "万+";
    return number + (receipts ? "人收货" : "人付款");
}

// Truncates the same way without the suffix, e.g. 1234 gives "1200" and 25600 gives "25000".
std::string ApiSalesCount(const std::string& count) {
    const long long n = std::atoll(count.c_str());
    if (n < 1000)
        return std::to_string(n);
    if (n < 10000)
        return std::to_string(n / 100 * 100);
    return std::to_string(n / 1000 * 1000);
}

std::string ApiTitle(const std::string& itemTitle, const std::string& searchKeyword) {
    std::string title = itemTitle;
    // Escaping "&" first keeps the entities added afterwards from being escaped again.
    title = ReplaceAll(title, "&", "&amp;");
    title = ReplaceAll(title, "<", "&lt;");
    title = ReplaceAll(title, ">", "&gt;");
    std::string keyword = searchKeyword;
    keyword = ReplaceAll(ReplaceAll(ReplaceAll(keyword, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
    // The keyword is trimmed of spaces; an empty or all-space keyword returns the escaped title
    // without a highlight, and otherwise only its first occurrence is wrapped.
    const size_t first = keyword.find_first_not_of(' ');
    if (first == std::string::npos)
        return title;
    keyword = keyword.substr(first, keyword.find_last_not_of(' ') - first + 1);
    const size_t at = title.find(keyword);
    if (at != std::string::npos)
        title.replace(at, keyword.size(), "<span class=H>" + keyword + "</span>");
    return title;
}

std::string ApiAnswer(const std::string& ret, const std::vector<SimItem>& items, bool receipts,
                      const std::string& searchKeyword, const std::string& itemsKey) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SimItem& item : items) {
        nlohmann::ordered_json entry;
        entry["item_id"] = item.id;
        entry["title"] = ApiTitle(item.title, searchKeyword);
        entry["price"] = item.price;
        entry["realSales"] = ApiSalesText(item.count, receipts);
        entry["nick"] = item.seller;
        entry["procity"] = "浙江 杭州";
        entry["auctionURL"] = item.address;
        list.push_back(std::move(entry));
    }
    nlohmann::ordered_json answer;
    answer["api"] = "mtop.relationrecommend.wirelessrecommend.recommend";
    answer["v"] = "2.0";
    // The items are attached only when the status starts with "SUCCESS"; any other status answers
    // with an empty data object.
    answer["ret"] = nlohmann::ordered_json::array({ret});
    answer["data"] = nlohmann::ordered_json::object();
    if (ret.starts_with("SUCCESS"))
        answer["data"][itemsKey] = std::move(list);
    // The replace handler substitutes invalid UTF-8 instead of throwing, and the ordered JSON
    // keeps the keys in insertion order inside the mtopjsonp1 callback.
    return "mtopjsonp1(" +
           answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + ")";
}

}  // namespace dp::sim

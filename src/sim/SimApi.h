#pragma once
// The marketplace's JSON search API as the simulated marketplace serves it:
// the address, the signed data, the token cookie and the answer, from the
// same items as its search pages.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimItem.h"

namespace dp::sim {

inline constexpr const char* kApiPath =
    "/h5/mtop.relationrecommend.wirelessrecommend.recommend/2.0/";
inline constexpr const char* kApiAppKey = "12574478";
inline constexpr const char* kTokenCookie = "_m_h5_tk";
inline constexpr int kApiItemsPerPage = 44;

// The search an API request asks for: data's params.
struct ApiQuery {
    bool ok = false;  // data was well formed
    std::string keyword;
    int source = 1;    // tab: all 1, mall 2
    int sort = 1;      // _coefp 1, _sale 2
    int page = 1;      // 1..
    std::string data;  // as sent, percent-decoded
    std::string t, sign, appKey;
};
ApiQuery ParseApiQuery(const std::string& query);

// A count as the API writes it: "5人付款", "2000+人付款", "1.5万+人收货"
// (UTF-8): exact below 1000, then whole hundreds or thousands with "+", from
// 10000 on tenths of 万 with "+".
std::string ApiSalesText(const std::string& count, bool receipts);
// The count the table shows for it (what a reader of the form gets).
std::string ApiSalesCount(const std::string& count);

// A title as the API writes it (UTF-8): "&", "<" and ">" as entities, and the
// keyword marked with <span class=H>.
std::string ApiTitle(const std::string& itemTitle, const std::string& searchKeyword);

// The whole JSONP answer (UTF-8) with this ret and these items; `itemsKey`
// is "itemsArray", or another key for a changed answer.
std::string ApiAnswer(const std::string& ret, const std::vector<SimItem>& items, bool receipts,
                      const std::string& searchKeyword, const std::string& itemsKey = "itemsArray");

}  // namespace dp::sim

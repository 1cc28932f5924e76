#pragma once
// Renders the pages of the simulated marketplace. Also used by benchmarks and
// tests that need realistic pages without a server.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimItem.h"

namespace dp::sim {

// A search page (UTF-8; served as GBK) holding the items in the markup of the payments pattern
// ("人付款", receipts == false) or the receipts pattern ("人收货"), wrapped in
// realistic markup (scripts, styles, many lines) of about targetBytes.
std::string RenderSearchPage(const std::vector<SimItem>& items, bool receipts, size_t targetBytes,
                             uint32_t seed);

// An item page (UTF-8; served as GBK) of about targetBytes; with a stamp, "&ends=" and the
// 13-digit millisecond stamp of the delisting time stand inside a script URL
// near the end.
std::string RenderItemPage(const SimItem& item, bool withStamp, size_t targetBytes, uint32_t seed);

// Deterministic items for a query (keyword, source 1/2, sort 1/2, offset).
std::vector<SimItem> MakeItems(const std::string& keyword, int source, int sort, int offset,
                               int count, const std::string& baseUrl, int64_t nowUnixSeconds);

// Everything about an item follows from its id: title, price, count, seller,
// address (on baseUrl, some written protocol-relative) and a delisting moment
// that recurs weekly; delistUnixSeconds is its next occurrence after now.
SimItem MakeItem(const std::string& id, const std::string& baseUrl, int64_t nowUnixSeconds);

// Marketplace time (UTC+8) as "YYYY-MM-DD HH:MM:SS".
std::string MarketTimeText(int64_t unixSeconds);

}  // namespace dp::sim

#pragma once
// Finds the delisting time of one row's item and writes it into the row's
// column 6: lookup service A (two attempts), then service B (two), then the
// item page's millisecond stamp (three), at most seven requests, no pause in
// between. The row is read and written through its identity.
#include <memory>
#include <string>

#include "model/ItemTable.h"
#include "model/Session.h"

namespace dp {

// Paths of the two services on their hosts.
inline constexpr const char* kServiceAPath = "/xjsj/search";
inline constexpr const char* kServiceBPath = "/stock_oper/4c2f8e1a6b0d93f5e7a1c4b8d2f06e39";

// application/x-www-form-urlencoded value of a GBK text: converted to UTF-8,
// then every byte but A-Z a-z 0-9 - . _ ~ as %XX (upper case).
std::string FormEncode(const std::string& gbkText);
std::string ServiceABody(const std::string& itemUrl);  // button=查询&url=…
std::string ServiceBBody(const std::string& itemId);   // item_id=…

// What the lookups of one dispatch share: the cancellation of the work they
// belong to (a stop or the close ends them, requests in flight included).
struct LookupRun {
    std::shared_ptr<CancelToken> cancel = std::make_shared<CancelToken>();
};

// The lookup of the row `row`. Does nothing for a row that is gone; stops
// between requests once the run's work is cancelled; the cell then keeps its
// text. Without a run, the session's current work token is used.
void DelistLookup(Session& session, RowId row, const LookupRun* run = nullptr);

}  // namespace dp

#pragma once
// The two patterns that cut items out of a search-result page. The page job,
// the tests, the fuzz target and the benchmarks all use these, so an edit
// here is an edit everywhere.
#include <string>
#include <vector>

namespace dp {

// Payments pattern ("人付款", sort 1, by popularity), GBK.
const std::string& PaymentsPattern();
// Receipts pattern ("人收货", any other sort, by sales), GBK.
const std::string& ReceiptsPattern();
// The item pattern of a sort: payments for sort 1, receipts otherwise.
const std::string& ItemPattern(int sort);
// Literal pieces of markup that both patterns need, ASCII: a page without
// any of them holds no item list the patterns can cut.
const std::vector<std::string>& ItemListMarkup();

}  // namespace dp

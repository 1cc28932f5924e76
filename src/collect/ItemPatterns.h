#pragma once
// The two patterns that cut items out of a classic search page, as the
// built-in "classic" rule (rules/classic.json) holds them, the group names
// taken out. The tests, the fuzz target and the benchmarks use these.
#include <string>
#include <vector>

namespace dp {

// Payments pattern ("人付款", sort 1, by popularity).
const std::string& PaymentsPattern();
// Receipts pattern ("人收货", any other sort, by sales).
const std::string& ReceiptsPattern();
// The item pattern of a sort: payments for sort 1, receipts otherwise.
const std::string& ItemPattern(int sort);
// Literal pieces of markup that both patterns need, ASCII: a page without
// any of them holds no item list the patterns can cut.
const std::vector<std::string>& ItemListMarkup();

}  // namespace dp

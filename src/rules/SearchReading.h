#pragma once
// A search answer read by a rule: its outcome and the items it holds. Pure
// functions of the rule and the answer; any thread may call them.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "rules/PageAnswer.h"
#include "rules/PageRule.h"
#include "rules/RuleDefinition.h"

namespace dp {

// id, title, price, count, seller, address (ItemField order), as the
// table shows them.
using RuleItem = std::array<std::string, kItemFieldCount>;

struct SearchReading {
    PageOutcome outcome = PageOutcome::Empty;
    std::vector<RuleItem> items;  // for a normal page, in the page's order
    // A signed answer that asks for a fresh token (the token cookie came with it).
    bool tokenRejected = false;
};

// Reads the answer of a search asked with `sort` (1 人气, 2 销量), at most
// `maxItems` items. A page whose item list the rule recognises but cannot cut
// a single item out of reads as MarkupChanged.
SearchReading ReadSearchAnswer(const RuleDefinition& rule, const PageAnswer& answer, int sort,
                               size_t maxItems = 1000);

}  // namespace dp

#pragma once
// What a grid was made from, to tell later whether it still holds: the
// competitors' rows as read (their presses, ids, payments and times) and the
// settings that weigh them.
#include <cstdint>
#include <vector>

namespace dp {

struct AnalysisRow;
struct AnalysisOptions;

struct GridKey {
    uint64_t rows = 0;      // 0: no row
    uint64_t settings = 0;  // once-only counting and the buying activity

    bool operator==(const GridKey&) const = default;
};

// The rows' part does not depend on their order (sorting the table changes
// no grid), nor on the own items (the plan's items answer for those).
GridKey GridKeyOf(const std::vector<AnalysisRow>& rows, const AnalysisOptions& options);

}  // namespace dp

#pragma once
// The accumulated table the analysis benchmarks read.
#include <random>
#include <string>
#include <vector>

#include "analysis/TimeText.h"
#include "table/ItemTable.h"
#include "text/Cp936.h"

namespace dp::bench {

// Tuesday 16 December 2025: column 1 of the grid.
inline const DateTime kToday = MakeDateTime(2025, 12, 16);

// A table as collection leaves it: every cell filled (Chinese titles and
// sellers, addresses), delisting times over the coming week (a tenth failed),
// payments mostly small with a long tail, and a quarter of the item ids seen
// again in a later press; 136 rows a press. Appended to `table`.
inline void FillTable(ItemTable& table, int n) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> day(0, 6);
    std::uniform_int_distribution<int> hour(0, 23);
    std::uniform_int_distribution<int> minute(0, 59);
    std::uniform_int_distribution<int> percent(0, 99);
    std::lognormal_distribution<double> count(4.0, 2.0);
    std::vector<ItemRow> rows(static_cast<size_t>(n));
    std::vector<RowOrigin> origins(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ItemRow& row = rows[static_cast<size_t>(i)];
        const DateTime t =
            AddDays(MakeDateTime(2025, 12, 16, hour(rng), minute(rng), minute(rng)), day(rng));
        const int id = percent(rng) < 25 ? i / 2 : i;
        row[kColNumber] = std::to_string(i + 1);
        row[kColPage] = std::to_string(i % 136 / 44 + 1);
        row[kColTitle] =
            std::string("连衣裙 女 夏季 新款 韩版 修身 显瘦 中长款 雪纺 ") + std::to_string(i);
        row[kColPrice] = "39.00";
        row[kColCount] = std::to_string(static_cast<long>(count(rng)));
        row[kColSeller] = std::string("旗舰店") + std::to_string(i % 997);
        row[kColDelist] = percent(rng) < 10 ? "连接错误！" : TimeText(t, 1, 0);
        row[kColAddress] =
            "https://item.taobao.com/item.htm?id=" + std::to_string(600000000000 + id);
        row[kColItemId] = std::to_string(600000000000 + id);
        origins[static_cast<size_t>(i)] = {"连衣裙", 1, 2, static_cast<uint64_t>(i / 136 + 1)};
    }
    table.AppendRows(std::move(rows), origins);
}

struct Table {
    explicit Table(int n) { FillTable(table, n); }
    ItemTable table;
};

}  // namespace dp::bench

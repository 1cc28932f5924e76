#pragma once
// Checks of item table rows against the simulated marketplace: every cell of
// a row must belong to the one item its id names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sim/PageMarkup.h"
#include "sim/SimMarketplace.h"
#include "table/ItemTable.h"
#include "table/LookupFailure.h"
#include "text/Cp936.h"
#include "text/DateTime.h"
#include "text/Text.h"

namespace dp::tests {

// The delisting time as the lookup services give it ("2026/12/14 09:00:00").
inline std::string ServiceTimeText(int64_t unixSeconds) {
    return Replace(sim::MarketTimeText(unixSeconds), "-", "/");
}

// The delisting time as the item page's stamp gives it ("2026-12-14 09:00:00").
inline std::string StampTimeText(int64_t unixSeconds) {
    const DateTime t = MarketTimeFromUnixSeconds(unixSeconds);
    char text[64];
    std::snprintf(text, sizeof text, "%d-%d-%d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

// True when column 6 holds what some lookup of this item could have written:
// nothing yet, its time from a service or from the item page, or a failure.
// The moment recurs weekly: a lookup made just before it passed names this
// week's occurrence, while the marketplace, asked afterwards, names next week's.
inline bool DelistAgrees(const std::string& cell, const sim::SimItem& item) {
    if (cell.empty() || IsLookupFailure(cell))
        return true;
    constexpr int64_t kWeek = 7 * 24 * 3600;
    for (const int64_t t : {item.delistUnixSeconds, item.delistUnixSeconds - kWeek}) {
        if (cell == ServiceTimeText(t) || cell == StampTimeText(t))
            return true;
    }
    return false;
}

// A row without an id is an unused reserved row and wholly empty; a row with
// an id holds that item's cells and nothing of another item.
inline testing::AssertionResult RowAgrees(const ItemRow& row, const sim::SimMarketplace& sim) {
    auto describe = [&] {
        std::string text;
        for (const std::string& cell : row)
            text += "[" + cell + "]";
        return text;
    };
    if (row[kColItemId].empty()) {
        for (const std::string& cell : row) {
            if (!cell.empty())
                return testing::AssertionFailure() << "cells without an item: " << describe();
        }
        return testing::AssertionSuccess();
    }
    const auto item = sim.ItemById(row[kColItemId]);
    if (!item)
        return testing::AssertionFailure() << "unknown item: " << describe();
    const bool same = row[kColTitle] == item->title && row[kColPrice] == item->price &&
                      row[kColCount] == item->count && row[kColSeller] == item->seller &&
                      row[kColAddress] == item->address && DelistAgrees(row[kColDelist], *item) &&
                      !row[kColNumber].empty() &&
                      (row[kColPage] == "1" || row[kColPage] == "2" || row[kColPage] == "3");
    if (!same) {
        return testing::AssertionFailure()
               << "row " << describe() << " differs from item " << item->title << " " << item->price
               << " " << item->count << " " << item->seller << " " << item->address << " "
               << ServiceTimeText(item->delistUnixSeconds);
    }
    return testing::AssertionSuccess();
}

}  // namespace dp::tests

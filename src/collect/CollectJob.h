#pragma once
// A press of the collect button as a value, and the page jobs it makes: the
// window (or the batch command) takes the seller's choices into a
// CollectRequest at the press; the core never reads a control afterwards.
#include <cstdint>
#include <string>

namespace dp {

struct CollectRequest {
    std::string keyword;  // as typed (blanks kept)
    int source = 1;       // 1 whole marketplace (全网), 2 Tmall (天猫)
    int sort = 1;         // 1 popularity (人气), 2 sales (销量)
    int pages = 3;        // 1..3
};

// One search page of a press, captured by its thread.
struct CollectJob {
    int source = 1;
    int sort = 1;
    int page = 1;          // 1..3
    int64_t firstRow = 0;  // F, the row count before the press reserved its rows
    std::string keyword;
};

// Where page `page` of a press starts inside the press's block of rows: 0, 48
// and 92 when the whole marketplace is sorted by popularity, else 0, 44, 88.
int PageOffset(int source, int sort, int page);
// How many rows a page owns: 48 for page 1 of the whole marketplace by
// popularity, else 44.
int PageRunLength(int source, int sort, int page);
// The rows a press reserves for `pages` pages: 48/92/136 or 44/88/132.
int ReservedRows(int source, int sort, int pages);

// The number of pages of the choice text of 组合框2: 3 for "前3页", 2 for
// "前2页", else 1.
int PagesOfChoice(const std::string& choiceText);

}  // namespace dp

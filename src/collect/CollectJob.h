#pragma once
// The job code that carries one page job to its thread: the decimal digits of
// source, sort and page followed by the reservation's first row, read back as
// a number. Carried in 64 bits so that a large first row cannot overflow.
#include <cstdint>
#include <optional>

namespace dp {

struct CollectJob {
    int source = 1;        // 1 whole marketplace (全网), 2 Tmall (天猫)
    int sort = 1;          // 1 popularity (人气), 2 sales (销量)
    int page = 1;          // 1..3
    int64_t firstRow = 0;  // F, the row count before the press reserved its rows
};

// source, sort and page are single digits 1..9; firstRow 0 .. 10^15 - 1.
// Returns -1 for values outside these ranges.
int64_t MakeJobCode(int source, int sort, int page, int64_t firstRow);
// nullopt for a code that is not the text of a job (fewer than four digits,
// or a zero digit among the first three).
std::optional<CollectJob> DecodeJobCode(int64_t code);

// Where page `page` of a press starts inside the press's block of rows: 0, 48
// and 92 when the whole marketplace is sorted by popularity, else 0, 44, 88.
int PageOffset(int source, int sort, int page);
// How many rows a page owns: 48 for page 1 of the whole marketplace by
// popularity, else 44.
int PageRunLength(int source, int sort, int page);
// The rows a press reserves for `pages` pages: 48/92/136 or 44/88/132.
int ReservedRows(int source, int sort, int pages);

}  // namespace dp

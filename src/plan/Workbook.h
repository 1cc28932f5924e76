#pragma once
// Reading back the first sheet of a workbook (.xlsx) as texts: enough for
// the tool's own exports, which hold one sheet of texts, numbers and times.
// The sheet is unpacked and parsed as a stream, within limits that hold
// before anything is allocated for it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "file/ContentFault.h"

namespace dp {

struct WorkbookLimits {
    size_t rows = 200000;
    size_t columns = 1024;  // a cell beyond column AMJ is refused
    // Empty cells before a cell of a row count as cells: they are held.
    size_t cells = 2000000;
    uintmax_t sheetBytes = uintmax_t{256} << 20;  // the sheet's XML, unpacked
    uintmax_t sharedBytes = uintmax_t{64} << 20;  // the shared texts' XML, unpacked
    size_t cellBytes = 32767 * 4;                 // a spreadsheet's longest cell, UTF-8
};

struct WorkbookSheet {
    bool ok = false;
    std::vector<std::vector<std::string>> rows;  // cell texts, row by row
    std::vector<int> rowNumbers;                 // each row's own number in the sheet
    std::string message;                         // when ok is false
    ContentFault fault;                          // when a limit refused it
};

WorkbookSheet ReadFirstSheet(const std::filesystem::path& path, const WorkbookLimits& limits = {});

// "A1" for column 0 of row 1.
std::string CellReference(size_t column, size_t row);

}  // namespace dp

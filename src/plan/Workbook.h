#pragma once
// Reading back the first sheet of a workbook (.xlsx) as texts: enough for
// the tool's own exports, which hold one sheet of texts, numbers and times.
#include <filesystem>
#include <string>
#include <vector>

namespace dp {

struct WorkbookSheet {
    bool ok = false;
    std::vector<std::vector<std::string>> rows;  // GBK cell texts, row by row
    std::string message;                         // GBK, when ok is false
};

WorkbookSheet ReadFirstSheet(const std::filesystem::path& path);

}  // namespace dp

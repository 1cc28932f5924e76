#pragma once
// The analysis as an Excel workbook: the lines of the grid export, with
// counts, sums, scores and ranks as numbers.
#include <filesystem>

#include "analysis/SlotAnalysis.h"
#include "listops/XlsxExport.h"

namespace dp {

XlsxSheet GridSheet(const SlotAnalysis& analysis);
ExportResult ExportGridXlsx(const SlotAnalysis& analysis, const std::filesystem::path& path);

}  // namespace dp

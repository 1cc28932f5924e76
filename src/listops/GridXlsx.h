#pragma once
// The analysis as an Excel workbook: the lines of the grid export, with
// counts, sums, scores and ranks as numbers.
#include <filesystem>
#include <string>

#include "analysis/SlotAnalysis.h"
#include "listops/XlsxExport.h"

namespace dp {

XlsxSheet GridSheet(const SlotAnalysis& analysis);
// The basis line ("依据：…") on a sheet of its own, "分析依据".
XlsxSheet BasisSheet(const std::string& basis);
// The grid's sheet, then the basis sheet when there is a basis.
ExportResult ExportGridXlsx(const SlotAnalysis& analysis, const std::filesystem::path& path,
                            const std::string& basis = {});

}  // namespace dp

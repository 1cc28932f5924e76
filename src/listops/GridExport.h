#pragma once
// The analysis as a comma-separated file, in the item export's encoding (GBK)
// and line ends (CR LF): one line per hour of the week.
#include <filesystem>
#include <string>

#include "analysis/SlotAnalysis.h"
#include "listops/CsvExport.h"

namespace dp {

// "日期,星期,时段,件数,付款数/收货数,得分,推荐,我的,下次", without a line break.
std::string GridCsvHeader();
// One cell's line: month-day, weekday, hour label, count, sum (empty when no
// item), the score with four decimals, the recommendation's rank or empty,
// the number of the seller's own items, and for a recommended cell the date
// its hour next comes ("12-20"; the cell's own date may lie in the past).
std::string GridCsvLine(const SlotAnalysis& analysis, int column, int hour);
// The header and 168 lines, column 1 hour 0 first, each ending in CR LF; then
// the basis line ("依据：…", AnalysisBasisText) when there is one.
std::string GridCsvContent(const SlotAnalysis& analysis, const std::string& basis = {});
// The basis line ("依据：…", GBK) as the last line of a CSV file; nothing for "".
void AppendBasisLine(std::string& content, const std::string& basis);
// "12-20" for a recommended cell, else "".
std::string NextDateOfPick(const SlotAnalysis& analysis, int column, int hour);
ExportResult ExportGridCsv(const SlotAnalysis& analysis, const std::filesystem::path& path,
                           const std::string& basis = {});

}  // namespace dp

#pragma once
// The plan as a comma-separated file (GBK, CR LF, the fixed header) or an
// Excel workbook, and as the rows of the plan table.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "listops/CsvExport.h"
#include "listops/XlsxExport.h"
#include "plan/DelistPlan.h"

namespace dp {

constexpr int kPlanColumnCount = 7;
using PlanCells = std::array<std::string, kPlanColumnCount>;

// "商品ID,标题,现在下架时间,建议下架时间,重新上架时刻,操作,原因" as cells (GBK).
const PlanCells& PlanHeader();
// One row's cells as the table shows them.
PlanCells PlanRowCells(const PlanRow& row);

// The header and one line per row, each ending in CR LF, then the basis line
// of the grid the plan was made from ("依据：…", GBK) as the analysis export
// ends; none when `basis` is empty.
std::string PlanCsvContent(const DelistPlan& plan, const std::string& basis = {});
ExportResult ExportPlanCsv(const DelistPlan& plan, const std::filesystem::path& path,
                           const std::string& basis = {});
// The plan as the workbook's sheet "计划" (and the basis on a sheet of its own).
XlsxSheet PlanSheet(const DelistPlan& plan);
ExportResult ExportPlanXlsx(const DelistPlan& plan, const std::filesystem::path& path,
                            const std::string& basis = {});
// The moves as an iCalendar file (PlanCalendarContent).
ExportResult ExportPlanCalendar(const DelistPlan& plan, const std::filesystem::path& path);
// By the name's ending: ".xlsx" a workbook, else CSV.
ExportResult ExportPlan(const DelistPlan& plan, const std::filesystem::path& path,
                        const std::string& basis = {});

}  // namespace dp

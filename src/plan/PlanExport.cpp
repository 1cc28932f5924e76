/*
 * Writes a DelistPlan as CSV, a workbook or a calendar file. PlanHeader and PlanRowCells fix one
 * seven-column order that the CSV and the sheet share, so a column added to one must be added to
 * the other at the same index. ExportPlan picks the workbook for an xlsx path and CSV for any
 * other path; the calendar has its own export function.
 */
#include "plan/PlanExport.h"

#include "listops/GridExport.h"
#include "listops/GridXlsx.h"
#include "listops/XlsxExport.h"
#include "plan/PlanCalendar.h"
#include "text/Cp936.h"

namespace dp {

const PlanCells& PlanHeader() {
    // Built once and returned by reference.
    static const PlanCells header = {"商品ID",       "标题", "现在下架时间", "建议下架时间",
                                     "重新上架时刻", "操作", "原因"};
    return header;
}

PlanCells PlanRowCells(const PlanRow& row) {
    return {row.itemId,         row.title,       row.currentText,
            SuggestedText(row), RelistText(row), PlanActionText(row.action),
            row.reason};
}

std::string PlanCsvContent(const DelistPlan& plan, const std::string& basis) {
    std::string content;
    const PlanCells& header = PlanHeader();
    for (size_t c = 0; c < header.size(); ++c)
        content += (c ? "," : "") + header[c];
    content += "\r\n";
    for (const PlanRow& row : plan.rows) {
        const PlanCells cells = PlanRowCells(row);
        for (size_t c = 0; c < cells.size(); ++c)
            content += (c ? "," : "") + CsvField(cells[c]);
        content += "\r\n";
    }
    // The basis line is added before the GBK conversion, so it is encoded like the rest.
    AppendBasisLine(content, basis);
    return Utf8ToGbkText(content);  // as spreadsheet programs here open CSV files
}

ExportResult ExportPlanCsv(const DelistPlan& plan, const std::filesystem::path& path,
                           const std::string& basis) {
    return WriteWholeFile(path, PlanCsvContent(plan, basis));
}

XlsxSheet PlanSheet(const DelistPlan& plan) {
    XlsxSheet sheet;
    sheet.name = "计划";
    sheet.header.assign(PlanHeader().begin(), PlanHeader().end());
    for (const PlanRow& row : plan.rows) {
        const PlanCells cells = PlanRowCells(row);
        std::vector<XlsxCell> out;
        for (size_t c = 0; c < cells.size(); ++c) {
            // Columns 2 and 4 are the current delisting time and the relist moment, kept as times
            // when they read as times.
            if (c == 2 || c == 4) {
                out.push_back(XlsxCell::TimeOrText(cells[c]));
            } else {
                // Ids stay texts: 18 digits lose their last ones as numbers.
                out.push_back(cells[c].empty() ? XlsxCell{} : XlsxCell::Text(cells[c]));
            }
        }
        sheet.rows.push_back(std::move(out));
    }
    return sheet;
}

ExportResult ExportPlanXlsx(const DelistPlan& plan, const std::filesystem::path& path,
                            const std::string& basis) {
    // An empty basis gives a workbook with the plan sheet alone.
    if (basis.empty())
        return WriteXlsx(PlanSheet(plan), path);
    return WriteXlsx({PlanSheet(plan), BasisSheet(basis)}, path);
}

ExportResult ExportPlanCalendar(const DelistPlan& plan, const std::filesystem::path& path) {
    return WriteWholeFile(path, PlanCalendarContent(plan));
}

ExportResult ExportPlan(const DelistPlan& plan, const std::filesystem::path& path,
                        const std::string& basis) {
    return IsXlsxPath(path) ? ExportPlanXlsx(plan, path, basis) : ExportPlanCsv(plan, path, basis);
}

}  // namespace dp

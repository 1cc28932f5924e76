/*
 * Builds the analysis workbook. GridSheet lays out one row per hour of each grid day, with the CSV
 * export's header and column order but with typed cells. ExportGridXlsx adds a one-cell basis
 * sheet only when a basis text is given, and writes the sheets through WriteXlsx.
 */
#include "listops/GridXlsx.h"

#include "listops/GridExport.h"
#include "text/Text.h"

namespace dp {

XlsxSheet GridSheet(const SlotAnalysis& analysis) {
    XlsxSheet sheet;
    sheet.name = "上下架时间分析";
    sheet.header = Split(GridCsvHeader(), ",");
    for (int j = 1; j <= kGridDays; ++j) {
        for (int h = 0; h < kGridHours; ++h) {
            // The day j is 1-based, so the arrays are indexed at j - 1.
            const SlotCell& cell = analysis.cells[j - 1][h];
            const int rank = PickRank(analysis, j, h);
            std::vector<XlsxCell> row;
            row.push_back(XlsxCell::Text(ColumnMonthDay(analysis, j)));
            row.push_back(XlsxCell::Text(ColumnWeekday(analysis, j)));
            row.push_back(XlsxCell::Text(HourLabel(h)));
            row.push_back(XlsxCell::Number(cell.count));
            // An hour with no item leaves the sum blank, and an hour without a rank leaves the
            // rank and the next date blank, as the CSV line leaves those fields empty.
            row.push_back(cell.count > 0 ? XlsxCell::Number(cell.sum) : XlsxCell{});
            row.push_back(XlsxCell::Number(analysis.score[j - 1][h]));
            row.push_back(rank > 0 ? XlsxCell::Number(rank) : XlsxCell{});
            row.push_back(XlsxCell::Number(analysis.ownCount[j - 1][h]));
            row.push_back(rank > 0 ? XlsxCell::Text(NextDateOfPick(analysis, j, h)) : XlsxCell{});
            sheet.rows.push_back(std::move(row));
        }
    }
    return sheet;
}

XlsxSheet BasisSheet(const std::string& basis) {
    XlsxSheet sheet;
    sheet.name = "分析依据";
    sheet.header = {"分析依据"};
    sheet.rows.push_back({XlsxCell::Text(basis)});
    return sheet;
}

ExportResult ExportGridXlsx(const SlotAnalysis& analysis, const std::filesystem::path& path,
                            const std::string& basis) {
    std::vector<XlsxSheet> sheets{GridSheet(analysis)};
    if (!basis.empty())
        sheets.push_back(BasisSheet(basis));
    return WriteXlsx(sheets, path);
}

}  // namespace dp

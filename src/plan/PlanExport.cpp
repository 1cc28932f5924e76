#include "plan/PlanExport.h"

#include "listops/GridExport.h"
#include "listops/GridXlsx.h"
#include "listops/XlsxExport.h"
#include "plan/PlanCalendar.h"
#include "text/Cp936.h"

namespace dp {

const PlanCells& PlanHeader() {
    static const PlanCells header = {Gbk("商品ID"),       Gbk("标题"),         Gbk("现在下架时间"),
                                     Gbk("建议下架时间"), Gbk("重新上架时刻"), Gbk("操作"),
                                     Gbk("原因")};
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
    AppendBasisLine(content, basis);
    return content;
}

ExportResult ExportPlanCsv(const DelistPlan& plan, const std::filesystem::path& path,
                           const std::string& basis) {
    return WriteWholeFile(path, PlanCsvContent(plan, basis));
}

XlsxSheet PlanSheet(const DelistPlan& plan) {
    XlsxSheet sheet;
    sheet.name = Gbk("计划");
    sheet.header.assign(PlanHeader().begin(), PlanHeader().end());
    for (const PlanRow& row : plan.rows) {
        const PlanCells cells = PlanRowCells(row);
        std::vector<XlsxCell> out;
        for (size_t c = 0; c < cells.size(); ++c) {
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

#include "listops/GridExport.h"

#include <algorithm>
#include <cstdio>

#include "analysis/TimeText.h"
#include "text/Cp936.h"
#include "text/Number.h"

namespace dp {

std::string GridCsvHeader() {
    static const std::string header = "日期,星期,时段,件数,付款数/收货数,得分,推荐,我的,下次";
    return header;
}

std::string NextDateOfPick(const SlotAnalysis& analysis, int column, int hour) {
    if (PickRank(analysis, column, hour) == 0)
        return {};
    return TimeText(NextSlotStart(analysis, column, hour), 1, 2);
}

std::string GridCsvLine(const SlotAnalysis& analysis, int column, int hour) {
    const SlotCell& cell = analysis.cells[column - 1][hour];
    char score[64];
    std::snprintf(score, sizeof score, "%.4f", analysis.score[column - 1][hour]);
    const int rank = PickRank(analysis, column, hour);
    return ColumnMonthDay(analysis, column) + "," + ColumnWeekday(analysis, column) + "," +
           HourLabel(hour) + "," + IntegerToText(cell.count) + "," +
           (cell.count > 0 ? SumText(cell) : std::string()) + "," + score + "," +
           (rank > 0 ? IntegerToText(rank) : std::string()) + "," +
           IntegerToText(analysis.ownCount[column - 1][hour]) + "," +
           NextDateOfPick(analysis, column, hour);
}

std::string GridCsvContent(const SlotAnalysis& analysis, const std::string& basis) {
    std::string content = GridCsvHeader() + "\r\n";
    for (int j = 1; j <= kGridDays; ++j) {
        for (int h = 0; h < kGridHours; ++h) {
            content += GridCsvLine(analysis, j, h);
            content += "\r\n";
        }
    }
    AppendBasisLine(content, basis);
    return Utf8ToGbkText(content);  // as spreadsheet programs here open CSV files
}

void AppendBasisLine(std::string& content, const std::string& basis) {
    // One line that begins with its "依据：". A comma in a keyword splits it
    // into fields, and each is written as every CSV field is, so no keyword
    // reaches a spreadsheet as a formula.
    if (basis.empty())
        return;
    std::string line = basis;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    // A comma (0x2C) is never the second byte of a GBK character.
    for (size_t start = 0;;) {
        const size_t comma = line.find(',', start);
        AppendCsvField(content, std::string_view(line).substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        content += ',';
        start = comma + 1;
    }
    content += "\r\n";
}

ExportResult ExportGridCsv(const SlotAnalysis& analysis, const std::filesystem::path& path,
                           const std::string& basis) {
    return WriteWholeFile(path, GridCsvContent(analysis, basis));
}

}  // namespace dp

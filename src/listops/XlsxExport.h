#pragma once
// Writing tables as an Excel workbook (.xlsx): numbers as numbers, times as
// times, the header row frozen, columns as wide as their texts.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "listops/CsvExport.h"
#include "table/ItemTable.h"
#include "text/DateTime.h"

namespace dp {

struct XlsxCell {
    enum class Kind { Empty, Text, Number, Time };
    // How a number is shown: as it is, whole ("0"), or with two decimals
    // ("0.00": a price of 1771.00 stays 1771.00, as the CSV has it).
    enum class Shown { General, Whole, TwoDecimals };
    Kind kind = Kind::Empty;
    std::string text;
    double number = 0;
    DateTime time;
    Shown shown = Shown::General;

    static XlsxCell Text(std::string gbk) {
        return {Kind::Text, std::move(gbk), 0, {}, Shown::General};
    }
    static XlsxCell Number(double value, Shown shown = Shown::General) {
        return {Kind::Number, {}, value, {}, shown};
    }
    static XlsxCell Time(const DateTime& t) { return {Kind::Time, {}, 0, t, Shown::General}; }
    // A number when the whole text is one, else the text ("" stays empty).
    static XlsxCell NumberOrText(const std::string& gbk, Shown shown = Shown::General);
    // A time when the text is a real date-time, else the text.
    static XlsxCell TimeOrText(const std::string& gbk);
};

struct XlsxSheet {
    std::string name;                 // at most 31 characters
    std::vector<std::string> header;  // the first row, frozen
    std::vector<std::vector<XlsxCell>> rows;
};

// True when the file name ends in ".xlsx" (any case).
bool IsXlsxPath(const std::filesystem::path& path);

// The display width of a cell in characters (a Chinese character counts 2).
int XlsxCellWidth(const XlsxCell& cell);

// Creates or replaces the workbook with the one sheet.
ExportResult WriteXlsx(const XlsxSheet& sheet, const std::filesystem::path& path);
// The same with several sheets, in order.
ExportResult WriteXlsx(const std::vector<XlsxSheet>& sheets, const std::filesystem::path& path);

// The item table as a sheet: the export's header and the tenth column
// "关键词" (keywords[i] for row i, "" where there is none); number, page and
// payments as whole numbers, the price as a number with two decimals; the
// delisting time as a time; failure texts, titles, sellers, addresses, item
// ids and keywords as texts.
XlsxSheet ItemSheet(const std::vector<ItemRow>& rows,
                    const std::vector<std::string>& keywords = {});
// The rows with their origins' keywords.
XlsxSheet ItemSheet(const std::vector<TableRow>& rows);
// The window's workbook, the same columns as its CSV (CsvContentWithOrigins):
// the rows with their keywords and the eleventh column "采集时间", the moment
// each row's collection began (from `collected` by the row's press; empty
// when not known), as a time.
XlsxSheet ItemSheetWithOrigins(const std::vector<TableRow>& rows,
                               const std::map<uint64_t, DateTime>& collected);
ExportResult ExportItemsXlsx(const ItemTable& table, const std::filesystem::path& path,
                             const std::map<uint64_t, DateTime>& collected = {});

}  // namespace dp

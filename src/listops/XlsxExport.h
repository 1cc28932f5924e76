#pragma once
// Writing tables as an Excel workbook (.xlsx): numbers as numbers, times as
// times, the header row frozen, columns as wide as their texts.
#include <filesystem>
#include <string>
#include <vector>

#include "listops/CsvExport.h"
#include "table/ItemTable.h"
#include "text/DateTime.h"

namespace dp {

struct XlsxCell {
    enum class Kind { Empty, Text, Number, Time };
    Kind kind = Kind::Empty;
    std::string text;  // GBK
    double number = 0;
    DateTime time;

    static XlsxCell Text(std::string gbk) { return {Kind::Text, std::move(gbk), 0, {}}; }
    static XlsxCell Number(double value) { return {Kind::Number, {}, value, {}}; }
    static XlsxCell Time(const DateTime& t) { return {Kind::Time, {}, 0, t}; }
    // A number when the whole text is one, else the text ("" stays empty).
    static XlsxCell NumberOrText(const std::string& gbk);
    // A time when the text is a real date-time, else the text.
    static XlsxCell TimeOrText(const std::string& gbk);
};

struct XlsxSheet {
    std::string name;                 // GBK; at most 31 characters
    std::vector<std::string> header;  // GBK; the first row, frozen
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
// "关键词" (keywords[i] for row i, "" where there is none); number, page,
// price and payments as numbers; the delisting time as a time; failure texts,
// titles, sellers, addresses, item ids and keywords as texts.
XlsxSheet ItemSheet(const std::vector<ItemRow>& rows,
                    const std::vector<std::string>& keywords = {});
// The rows with their origins' keywords.
XlsxSheet ItemSheet(const std::vector<TableRow>& rows);
ExportResult ExportItemsXlsx(const ItemTable& table, const std::filesystem::path& path);

}  // namespace dp

#pragma once
// Writing the item table as a comma-separated file: GBK bytes, CR LF, no
// byte-order mark.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "table/ItemTable.h"
#include "text/DateTime.h"

namespace dp {

// The fixed header line, without a line break.
std::string CsvHeader();
// The header with the tenth column "关键词", as a file of several keywords'
// rows has it.
std::string CsvHeaderWithKeyword();
// The header with "关键词" and "采集时间", as the window exports its table.
std::string CsvHeaderWithOrigin();
// "2026-12-14 13:00:00": a collection's moment in the export.
std::string CollectedText(const DateTime& t);

// One field of any CSV the tool writes: the text made safe for a spreadsheet
// (SpreadsheetSafeText: an apostrophe before a text it would run as a
// formula), then quoted with its quotes doubled when it holds a comma, a
// double quote, CR or LF, so it stays one field. Every other text is written
// as it is.
std::string CsvField(std::string_view text);
void AppendCsvField(std::string& line, std::string_view text);

// The row's cells as CsvFields joined by ",".
std::string CsvLine(const ItemRow& row);

// The whole file: the header; then, when there are rows, CR LF and each row's
// line followed by CR LF. An empty table gives the header alone.
std::string CsvContent(const std::vector<ItemRow>& rows);
// The same with the tenth column "关键词": each row's keyword (its origin's).
std::string CsvContentWithKeywords(const std::vector<TableRow>& rows);

struct ExportResult {
    bool ok = false;
    std::string errorText;  // the system's reason when ok is false
};

// Creates or replaces the file with the bytes; a failure leaves the earlier
// file as it was.
ExportResult WriteWholeFile(const std::filesystem::path& path, const std::string& content);

// Creates or empties the file and writes the table as it stands.
ExportResult ExportCsv(const ItemTable& table, const std::filesystem::path& path);
// The window's export: each row with its keyword and the moment its
// collection began ("2026-12-14 13:00:00", marketplace time; empty when not
// known), from `collected` by the row's press. Read back on the history page,
// the rows keep their keyword and each collection becomes an entry.
std::string CsvContentWithOrigins(const std::vector<TableRow>& rows,
                                  const std::map<uint64_t, DateTime>& collected);
ExportResult ExportCsvWithOrigins(const ItemTable& table, const std::filesystem::path& path,
                                  const std::map<uint64_t, DateTime>& collected);

}  // namespace dp

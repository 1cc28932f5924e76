#pragma once
// Reading the tool's own item export back, record by record: GBK, UTF-8
// (with or without a byte-order mark) or UTF-16 with one, CR LF, LF or CR,
// the fixed header with an optional tenth column "关键词", fields quoted as
// the export quotes them and the apostrophe it puts before a text a
// spreadsheet would run taken off again. Only rows that carry an item are
// kept: blank lines and rows with nothing beside their number and page are
// passed over, so memory grows with the items, not with the file. A file
// that is not such a table is refused whole, with the line and what is wrong.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "file/ContentFault.h"
#include "table/ItemTable.h"

namespace dp {

// The most rows of items one file may bring.
constexpr size_t kMaxImportedRows = 200000;

struct ImportedRow {
    ItemRow cells;
    std::string keyword;    // the tenth column, when the file has one
    std::string collected;  // the eleventh, "采集时间", when the file has one
};

struct ImportResult {
    bool ok = false;
    std::vector<ImportedRow> rows;
    bool hasKeywordColumn = false;
    bool hasCollectedColumn = false;  // the window's export: "关键词" and "采集时间"
    bool utf8 = false;                // the file was Unicode, UTF-8 or UTF-16 (else GBK)
    int errorLine = 0;                // 1-based line of the fault; 0 for the file as a whole
    std::string message;              // for the user, when ok is false
    ContentFault fault;               // a quote that never closed, a field past the last column
};

// Texts of the import are UTF-8, as every core text; a GBK file is converted.
ImportResult ParseItemCsv(std::string_view bytes);
ImportResult ImportItemCsv(const std::filesystem::path& path);

// Appends the rows after every existing row, cells as the file gives them,
// each with its keyword (source and order unknown) and the serial `press`.
// Returns the number of rows appended.
int AppendImportedRows(ItemTable& table, std::vector<ImportedRow> rows, uint64_t press = 0);

}  // namespace dp

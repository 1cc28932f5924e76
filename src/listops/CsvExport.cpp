#include "listops/CsvExport.h"

#include <cstdio>
#include <system_error>

#include "file/PathErrorText.h"
#include "file/SafeFile.h"
#include "text/Cp936.h"
#include "text/SpreadsheetText.h"

namespace dp {

namespace {

bool NeedsQuotes(std::string_view cell) {
    return cell.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

void AppendCsvField(std::string& line, std::string_view text) {
    // The apostrophe goes inside the quotes: a spreadsheet runs a quoted
    // formula as readily as a bare one.
    const bool guard = SpreadsheetCouldRun(text);
    const bool quote = NeedsQuotes(text);
    if (quote)
        line += '"';
    if (guard)
        line += '\'';
    if (!quote) {
        line += text;
        return;
    }
    // A double quote (0x22) never occurs as the second byte of a GBK
    // character, so doubling byte by byte is safe.
    for (char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

std::string CsvField(std::string_view text) {
    std::string field;
    AppendCsvField(field, text);
    return field;
}

std::string CsvHeader() {
    static const std::string header =
        "序号,页数,标题,促销价,付款数/收货数,卖家账号,下架时间,商品网址,商品ID";
    return header;
}

std::string CsvHeaderWithKeyword() {
    static const std::string header = CsvHeader() + ",关键词";
    return header;
}

std::string CsvHeaderWithOrigin() {
    return CsvHeaderWithKeyword() + ",采集时间";
}

std::string CollectedText(const DateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

std::string CsvLine(const ItemRow& row) {
    std::string line;
    for (size_t k = 0; k < row.size(); ++k) {
        if (k > 0)
            line += ',';
        AppendCsvField(line, row[k]);
    }
    return line;
}

std::string CsvContent(const std::vector<ItemRow>& rows) {
    std::string content = CsvHeader();
    if (!rows.empty())
        content += "\r\n";
    for (const ItemRow& row : rows) {
        content += CsvLine(row);
        content += "\r\n";
    }
    return Utf8ToGbkText(content);  // as spreadsheet programs here open CSV files
}

namespace {

// The rows with their keyword, and with their collection's moment when
// `collected` is given.
std::string ContentWithOrigins(const std::vector<TableRow>& rows,
                               const std::map<uint64_t, DateTime>* collected) {
    std::string content = collected ? CsvHeaderWithOrigin() : CsvHeaderWithKeyword();
    if (!rows.empty())
        content += "\r\n";
    for (const TableRow& row : rows) {
        content += CsvLine(row.cells);
        content += ',';
        AppendCsvField(content, row.origin.keyword);
        if (collected) {
            content += ',';
            const auto at = collected->find(row.origin.press);
            if (at != collected->end())
                content += CollectedText(at->second);
        }
        content += "\r\n";
    }
    return Utf8ToGbkText(content);  // as spreadsheet programs here open CSV files
}

}  // namespace

std::string CsvContentWithKeywords(const std::vector<TableRow>& rows) {
    return ContentWithOrigins(rows, nullptr);
}

ExportResult ExportCsv(const ItemTable& table, const std::filesystem::path& path) {
    return WriteWholeFile(path, CsvContent(table.Snapshot()));
}

std::string CsvContentWithOrigins(const std::vector<TableRow>& rows,
                                  const std::map<uint64_t, DateTime>& collected) {
    return ContentWithOrigins(rows, &collected);
}

ExportResult ExportCsvWithOrigins(const ItemTable& table, const std::filesystem::path& path,
                                  const std::map<uint64_t, DateTime>& collected) {
    return WriteWholeFile(path, CsvContentWithOrigins(table.Rows(), collected));
}

ExportResult WriteWholeFile(const std::filesystem::path& path, const std::string& content) {
    // Through a new temporary: a failure keeps the earlier file, and a link
    // planted at the name is replaced, never followed.
    const int error = WriteFileSafely(path, content);
    if (error != 0)
        return {false, PathErrorText(error, path)};
    return {true, {}};
}

}  // namespace dp

#include "plan/OwnItemImport.h"

#include <algorithm>

#include "file/BoundedFile.h"
#include "listops/CsvImport.h"
#include "listops/XlsxExport.h"
#include "plan/Workbook.h"
#include "text/Cp936.h"
#include "text/Number.h"
#include "text/SpreadsheetText.h"
#include "text/Utf8.h"

namespace dp {

namespace {

OwnItemParse Refused(OwnItemRefusal refusal, std::string message) {
    OwnItemParse parse;
    parse.refusal = refusal;
    parse.message = std::move(message);
    return parse;
}

// A header cell without its surrounding blanks, ASCII letters in lower case.
std::string HeaderName(std::string_view cell) {
    if (cell.starts_with("\xEF\xBB\xBF"))
        cell.remove_prefix(3);
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t'))
        cell.remove_prefix(1);
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t'))
        cell.remove_suffix(1);
    std::string name;
    for (size_t i = 0; i < cell.size(); i += GbkCharLength(cell, i)) {
        const char c = cell[i];
        if (GbkCharLength(cell, i) == 1)
            name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        else
            name.append(cell.substr(i, GbkCharLength(cell, i)));
    }
    return name;
}

// The names sellers' tables give the id and the title columns: this tool's
// own, the marketplace's back office's and plain English.
bool IsIdHeader(std::string_view cell) {
    const std::string name = HeaderName(cell);
    for (const char* id : {"商品ID", "宝贝ID", "商品id", "宝贝id", "id", "item id", "item_id",
                           "itemid", "num_iid"}) {
        if (name == HeaderName(Gbk(id)))
            return true;
    }
    return false;
}

bool IsTitleHeader(std::string_view cell) {
    const std::string name = HeaderName(cell);
    for (const char* title : {"标题", "宝贝名称", "商品名称", "宝贝标题", "商品标题", "title"}) {
        if (name == HeaderName(Gbk(title)))
            return true;
    }
    return false;
}

// The id and title columns of a table whose first row names them; the
// lines named are the file's (the header is line 1).
OwnItemParse FromTable(const std::vector<std::vector<std::string>>& rows) {
    if (rows.empty())
        return Refused(OwnItemRefusal::NotATable, Gbk("表格是空的，没有找到“商品ID”一列。"));
    const std::vector<std::string>& header = rows.front();
    int idColumn = -1;
    int titleColumn = -1;
    for (size_t c = 0; c < header.size(); ++c) {
        if (IsIdHeader(header[c]) && idColumn < 0)
            idColumn = static_cast<int>(c);
        if (IsTitleHeader(header[c]) && titleColumn < 0)
            titleColumn = static_cast<int>(c);
    }
    if (idColumn < 0)
        return Refused(OwnItemRefusal::NotATable,
                       Gbk("表格的第一行没有“商品ID”一列，不是本工具导出的表。"));
    std::vector<std::pair<std::string, std::string>> idTitles;
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        auto cell = [&](int c) {
            return c >= 0 && static_cast<size_t>(c) < row.size() ? row[c] : std::string();
        };
        idTitles.emplace_back(cell(idColumn), cell(titleColumn));
    }
    return OwnItemsFromColumns(idTitles, 2);
}

// Comma-separated records with fields quoted as the exports quote them, and
// the apostrophe they put before a text a spreadsheet would run taken off. A
// quote that never closes leaves the records empty and `fault` set to the
// line where it opened.
std::vector<std::vector<std::string>> CsvRecords(std::string_view text, ContentFault& fault) {
    std::vector<std::vector<std::string>> records(1);
    std::string field;
    bool quoted = false;
    int line = 1;
    int quoteLine = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // CR LF, LF and a lone CR each end a line.
        const bool lineBreak =
            c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
        if (quoted) {
            line += lineBreak ? 1 : 0;
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
            quoteLine = line;
        } else if (c == ',') {
            records.back().push_back(std::move(field));
            field.clear();
        } else if (lineBreak) {
            ++line;
            records.back().push_back(std::move(field));
            field.clear();
            records.emplace_back();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (quoted) {
        fault = {ContentFault::Kind::UnbalancedQuote, quoteLine, {}, 0};
        return {};
    }
    records.back().push_back(std::move(field));
    std::erase_if(records, [](const auto& r) { return r.size() == 1 && r[0].empty(); });
    for (auto& record : records) {
        for (std::string& cell : record)
            cell = UndoSpreadsheetSafeText(cell);
    }
    return records;
}

OwnItemParse Malformed(const ContentFault& fault) {
    OwnItemParse parse = Refused(OwnItemRefusal::NotATable, ContentFaultText(fault));
    parse.fault = fault;
    return parse;
}

}  // namespace

OwnItemParse OwnItemsFromText(const std::string& bytes) {
    // The tool's own item export: its id and title columns.
    const ImportResult items = ParseItemCsv(bytes);
    if (items.ok) {
        std::vector<std::pair<std::string, std::string>> idTitles;
        for (const ImportedRow& row : items.rows)
            idTitles.emplace_back(row.cells[kColItemId], row.cells[kColTitle]);
        return OwnItemsFromColumns(idTitles, 2);
    }
    // The tool's export (its header was right) with a quote that never
    // closes: taking what is left would swallow rows without a word.
    if (items.fault && items.fault.line > 1)
        return Malformed(items.fault);
    // Any other text, UTF-8 or GBK, as the paste box reads it.
    const bool utf8 = ValidUtf8Prefix(bytes) == bytes.size();
    std::string text = utf8 ? Utf8ToGbkText(bytes) : bytes;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    // A table whose first line names an id column (the plan, a back office's
    // export): its id and title columns.
    const std::string firstLine = text.substr(0, text.find_first_of("\r\n"));
    ContentFault headFault;
    const std::vector<std::vector<std::string>> head = CsvRecords(firstLine, headFault);
    if (!head.empty() && std::any_of(head.front().begin(), head.front().end(),
                                     [](const std::string& cell) { return IsIdHeader(cell); })) {
        ContentFault fault;
        auto records = CsvRecords(text, fault);
        return fault ? Malformed(fault) : FromTable(records);
    }
    return ParseOwnItemText(text);
}

OwnItemParse ImportOwnItems(const std::filesystem::path& path) {
    if (IsXlsxPath(path)) {
        const WorkbookSheet sheet = ReadFirstSheet(path);
        if (sheet.ok)
            return FromTable(sheet.rows);
        OwnItemParse parse = Refused(
            sheet.fault ? OwnItemRefusal::TooLarge : OwnItemRefusal::NotATable, sheet.message);
        parse.fault = sheet.fault;
        return parse;
    }
    const FileBytes read = ReadBoundedFile(path, kMaxOwnItemFileBytes);
    if (!read.ok) {
        return Refused(read.refusal == ReadRefusal::TooLarge ? OwnItemRefusal::TooLarge
                                                             : OwnItemRefusal::Unreadable,
                       ReadRefusalText(read, kMaxOwnItemFileBytes));
    }
    return OwnItemsFromText(read.bytes);
}

}  // namespace dp

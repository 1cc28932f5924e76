#include "plan/OwnItemImport.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "file/BoundedFile.h"
#include "file/TextLineReader.h"
#include "listops/CsvImport.h"
#include "listops/XlsxExport.h"
#include "plan/Workbook.h"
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
    for (size_t i = 0; i < cell.size(); i += Utf8CharLength(cell, i)) {
        const char c = cell[i];
        if (Utf8CharLength(cell, i) == 1)
            name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        else
            name.append(cell.substr(i, Utf8CharLength(cell, i)));
    }
    return name;
}

// The names sellers' tables give the id and the title columns: this tool's
// own, the marketplace's back office's and plain English.
bool IsIdHeader(std::string_view cell) {
    const std::string name = HeaderName(cell);
    for (const char* id : {"商品ID", "宝贝ID", "商品id", "宝贝id", "id", "item id", "item_id",
                           "itemid", "num_iid"}) {
        if (name == HeaderName(id))
            return true;
    }
    return false;
}

bool IsTitleHeader(std::string_view cell) {
    const std::string name = HeaderName(cell);
    for (const char* title : {"标题", "宝贝名称", "商品名称", "宝贝标题", "商品标题", "title"}) {
        if (name == HeaderName(title))
            return true;
    }
    return false;
}

// The id and title columns of a table whose first row names them; `lines`
// holds the sheet's row number of each row.
OwnItemParse FromTable(const std::vector<std::vector<std::string>>& rows,
                       const std::vector<int>& lines) {
    if (rows.empty())
        return Refused(OwnItemRefusal::NotATable, "表格是空的，没有找到“商品ID”一列。");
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
                       "表格的第一行没有“商品ID”一列，不是本工具导出的表。");
    std::vector<std::pair<std::string, std::string>> idTitles;
    std::vector<int> rowLines;
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // An empty row is a blank line, not one left out.
        if (std::all_of(row.begin(), row.end(), [](const std::string& c) { return c.empty(); }))
            continue;
        auto cell = [&](int c) {
            return c >= 0 && static_cast<size_t>(c) < row.size() ? row[c] : std::string();
        };
        idTitles.emplace_back(cell(idColumn), cell(titleColumn));
        rowLines.push_back(r < lines.size() ? lines[r] : static_cast<int>(r) + 1);
    }
    return OwnItemsFromColumns(idTitles, 2, rowLines);
}

// A read that failed part way: a file that grew past its limit, or the
// system's error.
OwnItemParse Unread(int error) {
    return Refused(error == EFBIG ? OwnItemRefusal::TooLarge : OwnItemRefusal::Unreadable,
                   ReadRefusalText(FailedRead(error), kMaxOwnItemFileBytes));
}

OwnItemParse Malformed(const ContentFault& fault) {
    OwnItemParse parse = Refused(OwnItemRefusal::NotATable, ContentFaultText(fault));
    parse.fault = fault;
    return parse;
}

// A table read record by record: a header naming the id column (the tool's
// own export, the plan, a back office's export), then only the items kept.
OwnItemParse FromRecords(TextLineReader& lines, char separator,
                         const std::vector<std::string>& header) {
    int idColumn = -1;
    int titleColumn = -1;
    for (size_t c = 0; c < header.size(); ++c) {
        if (IsIdHeader(header[c]) && idColumn < 0)
            idColumn = static_cast<int>(c);
        if (IsTitleHeader(header[c]) && titleColumn < 0)
            titleColumn = static_cast<int>(c);
    }
    OwnItemColumns columns;
    std::vector<std::string> fields;
    int line = 0;
    ContentFault fault;
    auto cell = [&](int c) {
        return c >= 0 && static_cast<size_t>(c) < fields.size()
                   ? UndoSpreadsheetSafeText(fields[static_cast<size_t>(c)])
                   : std::string();
    };
    while (NextCsvRecord(lines, separator, fields, line, fault)) {
        if (fields.size() == 1 && fields[0].empty())
            continue;  // a blank line
        if (!columns.Add(cell(idColumn), cell(titleColumn), line))
            break;
    }
    if (fault)
        return Malformed(fault);
    return columns.Finish();
}

OwnItemParse FromSource(ByteSource& source) {
    TextLineReader lines(source);
    std::string first;
    const bool any = lines.Next(first);
    if (lines.SystemError() != 0)
        return Unread(lines.SystemError());
    // Tab-separated when the first line is (a spreadsheet's "Unicode text").
    const char separator =
        first.find('\t') != std::string::npos && first.find(',') == std::string::npos ? '\t' : ',';
    std::vector<std::string> header;
    if (any && SplitCsvLine(first, separator, header) &&
        std::any_of(header.begin(), header.end(), [](const std::string& cell) {
            return IsIdHeader(UndoSpreadsheetSafeText(cell));
        })) {
        for (std::string& cell : header)
            cell = UndoSpreadsheetSafeText(cell);
        OwnItemParse parse = FromRecords(lines, separator, header);
        if (lines.SystemError() != 0)
            return Unread(lines.SystemError());
        return parse;
    }
    // Any other text, as the paste box reads it: only as much as the box
    // takes is read, one byte more says it is too long.
    std::string text = first;
    std::string line;
    while (text.size() <= kMaxOwnItemTextBytes && lines.Next(line)) {
        text += '\n';
        text += line;
    }
    if (lines.SystemError() != 0)
        return Unread(lines.SystemError());
    return ParseOwnItemText(text);
}

}  // namespace

OwnItemParse OwnItemsFromText(const std::string& bytes) {
    TextSource source(bytes);
    return FromSource(source);
}

OwnItemParse ImportOwnItems(const std::filesystem::path& path) {
    if (IsXlsxPath(path)) {
        const WorkbookSheet sheet = ReadFirstSheet(path);
        if (sheet.ok)
            return FromTable(sheet.rows, sheet.rowNumbers);
        OwnItemParse parse = Refused(
            sheet.fault ? OwnItemRefusal::TooLarge : OwnItemRefusal::NotATable, sheet.message);
        parse.fault = sheet.fault;
        return parse;
    }
    FileBytes refused;
    const std::unique_ptr<BoundedInput> input =
        BoundedInput::Open(path, kMaxOwnItemFileBytes, refused);
    if (!input) {
        return Refused(refused.refusal == ReadRefusal::TooLarge ? OwnItemRefusal::TooLarge
                                                                : OwnItemRefusal::Unreadable,
                       ReadRefusalText(refused, kMaxOwnItemFileBytes));
    }
    return FromSource(*input);
}

}  // namespace dp

/*
 * Writes tables as .xlsx workbooks through libxlsxwriter. XlsxCell types each cell as empty, text,
 * number or time. ItemSheet and ItemSheetWithOrigins turn item-table rows into such cells,
 * choosing the type per column. WriteXlsx creates the workbook at a path handed over by
 * WriteThroughPath, makes four shared formats once, and writes each sheet through AddSheet, which
 * also sizes columns and freezes the header. Failures come back in an ExportResult, with a message
 * in the message language.
 */
#include "listops/XlsxExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "file/PathErrorText.h"
#include "file/SafeFile.h"
#include "text/MessageLanguage.h"
#include "text/PathText.h"
#include "text/SystemErrorText.h"
#include "text/Text.h"

namespace dp {

namespace {

constexpr int kMinWidth = 6;
constexpr int kMaxWidth = 60;
// Excel's limit for the text of one cell.
constexpr size_t kMaxCellBytes = 32767;

// If the text is too long, the cut moves back past UTF-8 continuation bytes (10xxxxxx) at the cut
// point. That way, a character of several bytes that straddles the limit is dropped whole rather
// than split.
std::string Utf8Cell(const std::string& text) {
    std::string utf8 = text;
    if (utf8.size() > kMaxCellBytes) {
        size_t cut = kMaxCellBytes;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    return utf8;
}

int TextWidth(const std::string& text) {
    return TextColumns(text);
}

// Used only to estimate display width. "%.15g" prints 1771 as "1771" and 0.1 as "0.1", with no
// trailing zeros.
std::string NumberText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

}  // namespace

XlsxCell XlsxCell::NumberOrText(const std::string& gbk, Shown shown) {
    if (gbk.empty())
        return {};
    // Plain decimal numbers only: no spaces, no exponent, no hex or "inf".
    bool digit = false;
    bool point = false;
    // Accepted are digits, at most one '.', and a '-' only as the first character. "1.2.3" and
    // "12a" stay text, and "-" or "." alone fail the digit check below.
    for (size_t i = 0; i < gbk.size(); ++i) {
        const char c = gbk[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (!(c == '-' && i == 0)) {
            return Text(gbk);
        }
    }
    // More than 15 characters stays text, since a double keeps only about 15 significant digits. A
    // long numeric item id therefore keeps every digit.
    if (!digit || gbk.size() > 15)
        return Text(gbk);
    // The text is already checked, so strtod reads all of it: "-.5" gives -0.5 and "5." gives 5.
    return Number(std::strtod(gbk.c_str(), nullptr), shown);
}

XlsxCell XlsxCell::TimeOrText(const std::string& gbk) {
    if (gbk.empty())
        return {};
    const DateTime t = TextToDateTime(gbk);
    if (t == EarliestDateTime())
        return Text(gbk);
    return Time(t);
}

bool IsXlsxPath(const std::filesystem::path& path) {
    // The extension is lowercased before comparing, so "A.XLSX" matches. "a.xlsx.bak" has the
    // extension ".bak" and does not.
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".xlsx";
}

int XlsxCellWidth(const XlsxCell& cell) {
    switch (cell.kind) {
        case XlsxCell::Kind::Empty:
            return 0;
        case XlsxCell::Kind::Text:
            return TextWidth(cell.text);
        case XlsxCell::Kind::Number:
            // The printed number plus three for the ".00" the format adds: 1771 gives 4 + 3 = 7.
            return static_cast<int>(NumberText(cell.number).size()) +
                   (cell.shown == XlsxCell::Shown::TwoDecimals ? 3 : 0);
        case XlsxCell::Kind::Time:
            return 19;  // yyyy-mm-dd hh:mm:ss
    }
    return 0;
}

namespace {

// The book's formats, made once: a sheet's cells share them.
struct BookFormats {
    // Created by workbook_add_format and owned by the workbook, so they live until workbook_close.
    lxw_format* bold = nullptr;
    lxw_format* time = nullptr;
    lxw_format* whole = nullptr;
    lxw_format* twoDecimals = nullptr;

    // General maps to nullptr, which leaves the library's default number format.
    lxw_format* Of(XlsxCell::Shown shown) const {
        switch (shown) {
            case XlsxCell::Shown::Whole:
                return whole;
            case XlsxCell::Shown::TwoDecimals:
                return twoDecimals;
            case XlsxCell::Shown::General:
                break;
        }
        return nullptr;
    }
};

void AddSheet(lxw_workbook* book, const XlsxSheet& sheet, const BookFormats& formats) {
    // An empty name becomes "Sheet1". If the library refuses the name, for example as too long or
    // already used, the retry with nullptr lets it choose a default name.
    const std::string name = Utf8Cell(sheet.name.empty() ? std::string("Sheet1") : sheet.name);
    lxw_worksheet* ws = workbook_add_worksheet(book, name.c_str());
    if (!ws)
        ws = workbook_add_worksheet(book, nullptr);

    // Widths must cover the widest of the header and every row, or a long row would index past the
    // vector.
    size_t columns = sheet.header.size();
    for (const auto& row : sheet.rows)
        columns = std::max(columns, row.size());
    std::vector<int> widths(columns, kMinWidth);
    for (size_t c = 0; c < sheet.header.size(); ++c) {
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), Utf8Cell(sheet.header[c]).c_str(),
                               formats.bold);
        widths[c] = std::max(widths[c], TextWidth(sheet.header[c]));
    }
    // Data starts at row 1, below the header in row 0.
    lxw_row_t r = 1;
    for (const auto& row : sheet.rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            const XlsxCell& cell = row[c];
            const auto col = static_cast<lxw_col_t>(c);
            switch (cell.kind) {
                case XlsxCell::Kind::Empty:
                    break;
                case XlsxCell::Kind::Text:
                    worksheet_write_string(ws, r, col, Utf8Cell(cell.text).c_str(), nullptr);
                    break;
                case XlsxCell::Kind::Number:
                    worksheet_write_number(ws, r, col, cell.number, formats.Of(cell.shown));
                    break;
                case XlsxCell::Kind::Time: {
                    lxw_datetime t{cell.time.year,   cell.time.month,
                                   cell.time.day,    cell.time.hour,
                                   cell.time.minute, static_cast<double>(cell.time.second)};
                    worksheet_write_datetime(ws, r, col, &t, formats.time);
                    break;
                }
            }
            // Empty cells have width 0, so they never widen a column.
            widths[c] = std::max(widths[c], XlsxCellWidth(cell));
        }
        ++r;
    }
    for (size_t c = 0; c < columns; ++c) {
        // One character of room beside the text, as Excel's own fit leaves.
        const double width = std::min(widths[c], kMaxWidth) + 1;
        // Each column takes its widest cell, with at least kMinWidth and at most kMaxWidth: a
        // 2-column header gets 7, and a 100-column title gets 61.
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width,
                             nullptr);
    }
    // Splits below row 0, so the header stays visible while scrolling.
    worksheet_freeze_panes(ws, 1, 0);
}

}  // namespace

ExportResult WriteXlsx(const XlsxSheet& sheet, const std::filesystem::path& path) {
    return WriteXlsx(std::vector<XlsxSheet>{sheet}, path);
}

namespace {

// libxlsxwriter's own texts name its insides ("Zip generic error ZIP_ERRNO"):
// the seller reads what went wrong with the file, in the message language.
std::string WorkbookErrorText(lxw_error error, int systemError) {
    // Errors about files use the errno seen at close when there is one, else a general hint. Any
    // other library error shows only its number.
    const std::string failed =
        InMessageLanguage("工作簿没有写出：", "the workbook was not written: ");
    switch (error) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return failed + SystemErrorText(ENOMEM);
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            if (systemError != 0)
                return failed + SystemErrorText(systemError);
            return failed + InMessageLanguage("写文件时出错（磁盘已满或没有权限？）",
                                              "writing the file failed (disk full or no "
                                              "permission?)");
        default:
            break;
    }
    return failed + InMessageLanguage("内部错误 ", "internal error ") +
           std::to_string(static_cast<int>(error));
}

}  // namespace

ExportResult WriteXlsx(const std::vector<XlsxSheet>& sheets, const std::filesystem::path& path) {
    // The library opens its file by name, so it writes inside a private
    // folder beside `path`; the finished workbook then takes the name.
    std::string failure;
    // Going by the checks below, a negative result means the callback failed and set `failure`. A
    // positive one is a code that PathErrorText turns into a message.
    const int error = WriteThroughPath(path, [&](const std::filesystem::path& inside) {
        // A null workbook is reported as an allocation failure.
        lxw_workbook* book = workbook_new(Utf8FromPath(inside).c_str());
        if (!book) {
            failure = WorkbookErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED, 0);
            return false;
        }
        BookFormats formats;
        formats.bold = workbook_add_format(book);
        format_set_bold(formats.bold);
        formats.time = workbook_add_format(book);
        format_set_num_format(formats.time, "yyyy-mm-dd hh:mm:ss");
        formats.whole = workbook_add_format(book);
        format_set_num_format(formats.whole, "0");
        formats.twoDecimals = workbook_add_format(book);
        format_set_num_format(formats.twoDecimals, "0.00");
        for (const XlsxSheet& sheet : sheets)
            AddSheet(book, sheet, formats);
        // Cleared so that any errno after the close comes from the close's own file work.
        errno = 0;
        const lxw_error closed = workbook_close(book);
        if (closed != LXW_NO_ERROR)
            failure = WorkbookErrorText(closed, errno);
        return closed == LXW_NO_ERROR;
    });
    if (error < 0)
        return {false, failure};
    if (error > 0)
        return {false, InMessageLanguage("工作簿没有写出：", "the workbook was not written: ") +
                           PathErrorText(error, path)};
    return {true, {}};
}

// Each row gets kItemColumnCount cells plus one for the keyword. Rows past the end of `keywords`,
// or with an empty keyword, leave that last cell Empty.
XlsxSheet ItemSheet(const std::vector<ItemRow>& rows, const std::vector<std::string>& keywords) {
    XlsxSheet sheet;
    sheet.name = "商品";
    sheet.header = Split(CsvHeaderWithKeyword(), ",");
    sheet.rows.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ItemRow& row = rows[i];
        std::vector<XlsxCell> cells(kItemColumnCount + 1);
        if (i < keywords.size() && !keywords[i].empty())
            cells[kItemColumnCount] = XlsxCell::Text(keywords[i]);
        for (int c = 0; c < kItemColumnCount; ++c) {
            switch (c) {
                case kColNumber:
                case kColPage:
                case kColCount:
                    // Failure texts or other non-numeric content in these columns stay as text
                    // through NumberOrText.
                    cells[c] = XlsxCell::NumberOrText(row[c], XlsxCell::Shown::Whole);
                    break;
                case kColPrice:
                    cells[c] = XlsxCell::NumberOrText(row[c], XlsxCell::Shown::TwoDecimals);
                    break;
                case kColDelist:
                    cells[c] = XlsxCell::TimeOrText(row[c]);
                    break;
                default:
                    cells[c] = row[c].empty() ? XlsxCell{} : XlsxCell::Text(row[c]);
                    break;
            }
        }
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

// Splits each row into its cells and its origin's keyword at the same index, so row i keeps
// keyword i.
XlsxSheet ItemSheet(const std::vector<TableRow>& rows) {
    std::vector<ItemRow> cells;
    std::vector<std::string> keywords;
    cells.reserve(rows.size());
    keywords.reserve(rows.size());
    for (const TableRow& row : rows) {
        cells.push_back(row.cells);
        keywords.push_back(row.origin.keyword);
    }
    return ItemSheet(cells, keywords);
}

XlsxSheet ItemSheetWithOrigins(const std::vector<TableRow>& rows,
                               const std::map<uint64_t, DateTime>& collected) {
    // ItemSheet makes exactly one sheet row per table row, so index i matches here. The header is
    // swapped for the one with the origin column.
    XlsxSheet sheet = ItemSheet(rows);
    sheet.header = Split(CsvHeaderWithOrigin(), ",");
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows whose press is not in `collected` get an Empty cell, keeping the column aligned.
        const auto at = collected.find(rows[i].origin.press);
        sheet.rows[i].push_back(at == collected.end() ? XlsxCell{} : XlsxCell::Time(at->second));
    }
    return sheet;
}

ExportResult ExportItemsXlsx(const ItemTable& table, const std::filesystem::path& path,
                             const std::map<uint64_t, DateTime>& collected) {
    return WriteXlsx(ItemSheetWithOrigins(table.Rows(), collected), path);
}

}  // namespace dp

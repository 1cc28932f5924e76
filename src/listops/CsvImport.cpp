/*
 * Reads the tool's CSV export back into item rows. Records wraps a TextLineReader and turns each
 * reader or parse fault into an ImportResult that carries the line and a message. FromSource
 * checks the header against the three accepted forms, takes the column count from it, then checks
 * each record and keeps only rows that carry an item. ParseItemCsv and ImportItemCsv differ only
 * in where the bytes come from. AppendImportedRows then moves kept rows into a table under one
 * press. The first fault ends the reading, and the file is refused with no rows.
 */
#include "listops/CsvImport.h"

#include <memory>

#include "file/BoundedFile.h"
#include "file/TextLineReader.h"
#include "listops/CsvExport.h"
#include "text/Number.h"
#include "text/SpreadsheetText.h"
#include "text/Text.h"
#include "text/Utf8.h"

namespace dp {

namespace {

ImportResult Fail(int line, const std::string& what) {
    ImportResult result;
    result.errorLine = line;
    result.message = line > 0 ? "第" + IntegerToText(line) + "行：" + what : what;
    return result;
}

// An empty text passes, so a row may leave its number or page empty; only ASCII digits count, so a
// sign, space or decimal point fails.
bool DigitsOrEmpty(const std::string& text) {
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Shows a field in a message, shortened to about 24 columns (12 Chinese
// characters), in the file's own characters.
std::string Shown(const std::string& text) {
    constexpr int kMax = 24;
    if (TextColumns(text) <= kMax)
        return text;
    // A multi-byte UTF-8 character counts as two columns and a single byte as one, and the cut
    // moves by whole characters, so it never splits one; e.g. 30 Chinese characters keep 12 of
    // them (36 bytes) before the dots.
    size_t cut = 0;
    for (int columns = 0; columns < kMax && cut < text.size();) {
        const size_t length = Utf8CharLength(text, cut);
        columns += length > 1 ? 2 : 1;
        cut += length;
    }
    return text.substr(0, cut) + "...";
}

// A row with nothing of an item beside its number and page (a row reserved
// for a page that stayed empty, a line of commas) adds nothing to a table.
bool CarriesItem(const std::vector<std::string>& fields) {
    // The scan starts at kColTitle, so the columns before it never count; it needs at least
    // kItemColumnCount fields, which FromSource makes sure of by checking the field count first.
    for (int c = kColTitle; c < kItemColumnCount; ++c) {
        if (!fields[static_cast<size_t>(c)].empty())
            return true;
    }
    return false;
}

// The file's records one by one, each checked as the export writes it; a
// fault ends the reading with `failed` set, in the order the file has them.
class Records {
  public:
    explicit Records(ByteSource& source) : m_lines(source) {}

    // The checks run in a fixed order: a system read error, a NUL byte, broken UTF-8, an unclosed
    // quote, any other content fault, and a stray quote only when a record was read. Each sets
    // failed and returns false, just as the end of the file does, so callers tell the two apart by
    // failed.message.
    bool Next(std::vector<std::string>& fields, int& line) {
        ContentFault fault;
        StrayQuote stray;
        const bool read = NextCsvRecord(m_lines, ',', fields, line, fault, &stray);
        if (m_lines.SystemError() != 0) {
            failed = Fail(0, ReadRefusalText(FailedRead(m_lines.SystemError()), kMaxCsvFileBytes));
        } else if (m_lines.FirstNulLine() != 0) {
            failed = Fail(m_lines.FirstNulLine(), "含有空字符，这不是文字表格。");
        } else if (m_lines.FirstBrokenUtf8Line() != 0) {
            failed =
                Fail(m_lines.FirstBrokenUtf8Line(), "不是有效的UTF-8文字（文件按UTF-8读取）。");
        } else if (fault.kind == ContentFault::Kind::UnbalancedQuote) {
            failed = Fail(fault.line, "引号没有配对");
            failed.fault = fault;
        } else if (fault) {
            failed = Fail(fault.line, ContentFaultText(fault));
            failed.fault = fault;
        } else if (read && stray.field != 0) {
            failed = Fail(line, "第" + IntegerToText(static_cast<int64_t>(stray.field)) +
                                    std::string(stray.afterClosingQuote
                                                    ? "个字段的结束引号后面还有文字"
                                                    : "个字段中间有引号，却不是用引号括起来的"));
        } else {
            return read;
        }
        return false;
    }

    // Any encoding but GBK counts as Unicode, and FromSource reports this as ImportResult::utf8.
    bool Unicode() const { return m_lines.Encoding() != TextEncoding::Gbk; }

    ImportResult failed;  // message set when a fault ended the reading

  private:
    TextLineReader m_lines;
};

ImportResult FromSource(ByteSource& source) {
    Records records(source);
    std::vector<std::string> fields;
    int line = 0;
    // No first record means either an empty file or a fault; the empty-file message is used only
    // when Next set no failure.
    if (!records.Next(fields, line)) {
        return records.failed.message.empty() ? Fail(0, "文件是空的，不是导出的商品表。")
                                              : records.failed;
    }
    // The parsed fields are joined again with commas, so the header compares as one text with each
    // of the export's header forms.
    std::string header;
    for (size_t i = 0; i < fields.size(); ++i)
        header += (i ? "," : "") + fields[i];
    const std::string headerGbk = CsvHeader();
    const bool withCollected = header == CsvHeaderWithOrigin();
    // The form with the collection time also has the keyword column, so withKeyword is true for it
    // too.
    const bool withKeyword = withCollected || header == CsvHeaderWithKeyword();
    if (header != headerGbk && !withKeyword) {
        return Fail(line, "表头不对，应为“" + headerGbk +
                              "”（可再加一列“关键词”，再加一列“采集时间”），实际是“" +
                              Shown(header) + "”。");
    }
    // The header's form fixes how many fields every later record must have, e.g. kItemColumnCount
    // + 2 with both extra columns.
    const size_t columns = kItemColumnCount + (withKeyword ? 1 : 0) + (withCollected ? 1 : 0);

    ImportResult result;
    result.hasKeywordColumn = withKeyword;
    result.hasCollectedColumn = withCollected;
    result.utf8 = records.Unicode();
    while (records.Next(fields, line)) {
        if (fields.size() == 1 && fields[0].empty())
            continue;  // a blank line
        if (fields.size() != columns) {
            return Fail(line, "有" + IntegerToText(static_cast<int64_t>(fields.size())) +
                                  "个字段，应为" + IntegerToText(static_cast<int64_t>(columns)) +
                                  "个（标题中的逗号没有用引号括起来？）。");
        }
        // The export put an apostrophe before texts a spreadsheet would run.
        for (std::string& field : fields) {
            if (field.starts_with('\''))
                field = UndoSpreadsheetSafeText(field);
        }
        // Number and page are checked before CarriesItem, so a bad number refuses the file even in
        // a row that would have been passed over.
        if (!DigitsOrEmpty(fields[kColNumber]))
            return Fail(line, "序号“" + Shown(fields[kColNumber]) + "”不是数字。");
        if (!DigitsOrEmpty(fields[kColPage]))
            return Fail(line, "页数“" + Shown(fields[kColPage]) + "”不是数字。");
        if (!CarriesItem(fields))
            continue;
        // The limit is checked before adding, so up to kMaxImportedRows item rows are taken, and
        // the next row that carries an item refuses the whole file.
        if (result.rows.size() >= kMaxImportedRows) {
            return Fail(0, "文件里的商品超过 " +
                               IntegerToText(static_cast<int64_t>(kMaxImportedRows)) +
                               " 行的上限，请分成几个文件导入。");
        }
        ImportedRow row;
        for (int c = 0; c < kItemColumnCount; ++c)
            row.cells[c] = std::move(fields[c]);
        if (withKeyword)
            row.keyword = std::move(fields[kItemColumnCount]);
        if (withCollected)
            row.collected = std::move(fields[kItemColumnCount + 1]);
        result.rows.push_back(std::move(row));
    }
    // The loop also stops on a fault, so a set failure message decides between refusing the file
    // and returning the rows.
    if (!records.failed.message.empty())
        return records.failed;
    result.ok = true;
    return result;
}

}  // namespace

ImportResult ParseItemCsv(std::string_view bytes) {
    TextSource source(bytes);
    return FromSource(source);
}

ImportResult ImportItemCsv(const std::filesystem::path& path) {
    FileBytes refused;
    const std::unique_ptr<BoundedInput> input = BoundedInput::Open(path, kMaxCsvFileBytes, refused);
    // A null input means Open refused the file; refused holds the reason, which is worded together
    // with the size limit.
    if (!input)
        return Fail(0, ReadRefusalText(refused, kMaxCsvFileBytes));
    return FromSource(*input);
}

// Each appended row keeps its own keyword and gets the same press; the count returned is the size
// of what AppendRows gives back.
int AppendImportedRows(ItemTable& table, std::vector<ImportedRow> rows, uint64_t press) {
    std::vector<ItemRow> cells;
    std::vector<RowOrigin> origins;
    cells.reserve(rows.size());
    origins.reserve(rows.size());
    for (ImportedRow& row : rows) {
        cells.push_back(std::move(row.cells));
        RowOrigin origin;
        origin.keyword = std::move(row.keyword);
        origin.press = press;
        origins.push_back(std::move(origin));
    }
    // The emptied rows go before the table takes the cells: a large import
    // is held twice at most, not three times.
    std::vector<ImportedRow>().swap(rows);
    return static_cast<int>(table.AppendRows(std::move(cells), origins).size());
}

}  // namespace dp

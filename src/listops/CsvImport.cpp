#include "listops/CsvImport.h"

#include "file/BoundedFile.h"
#include "listops/CsvExport.h"
#include "text/Cp936.h"
#include "text/Number.h"
#include "text/SpreadsheetText.h"
#include "text/Utf8.h"

namespace dp {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Line breaks in text[from, to): LF, CR LF and a lone CR each end a line.
int LineBreaks(std::string_view text, size_t from, size_t to) {
    int breaks = 0;
    for (size_t i = from; i < to && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++breaks;
    }
    return breaks;
}

int LineOfOffset(std::string_view text, size_t offset) {
    return 1 + LineBreaks(text, 0, offset);
}

ImportResult Fail(int line, const std::string& what) {
    ImportResult result;
    result.errorLine = line;
    result.message = line > 0 ? Gbk("第") + IntegerToText(line) + Gbk("行：") + what : what;
    return result;
}

bool DigitsOrEmpty(const std::string& text) {
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Shows a field in a message, shortened, in the file's own characters.
std::string Shown(const std::string& gbk) {
    constexpr size_t kMax = 24;
    if (gbk.size() <= kMax)
        return gbk;
    size_t cut = 0;
    while (cut < kMax) {
        const auto c = static_cast<unsigned char>(gbk[cut]);
        cut += c >= 0x81 && cut + 1 < gbk.size() ? 2 : 1;
    }
    return gbk.substr(0, std::min(cut, gbk.size())) + "...";
}

class Reader {
  public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    int Line() const { return m_line; }

    // Reads one record into `fields`; false with `error` set on a fault.
    bool ReadRecord(std::vector<std::string>& fields, std::string& error) {
        fields.clear();
        std::string field;
        for (;;) {
            field.clear();
            if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                const int startLine = m_line;
                ++m_pos;
                for (;;) {
                    const size_t quote = m_text.find('"', m_pos);
                    if (quote == std::string_view::npos) {
                        m_line = startLine;
                        m_unbalancedQuote = true;
                        error = Gbk("引号没有配对");
                        return false;
                    }
                    CountLines(m_pos, quote);
                    field.append(m_text.substr(m_pos, quote - m_pos));
                    m_pos = quote + 1;
                    if (m_pos < m_text.size() && m_text[m_pos] == '"') {
                        field += '"';
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                if (m_pos < m_text.size() && m_text[m_pos] != ',' && m_text[m_pos] != '\r' &&
                    m_text[m_pos] != '\n') {
                    error = Gbk("第") + IntegerToText(static_cast<int64_t>(fields.size()) + 1) +
                            Gbk("个字段的结束引号后面还有文字");
                    return false;
                }
            } else {
                // One pass finds the field's end and any stray quote.
                size_t stop = m_pos;
                bool quote = false;
                for (; stop < m_text.size(); ++stop) {
                    const char c = m_text[stop];
                    if (c == ',' || c == '\r' || c == '\n')
                        break;
                    quote = quote || c == '"';
                }
                field.assign(m_text.substr(m_pos, stop - m_pos));
                m_pos = stop;
                if (quote) {
                    error = Gbk("第") + IntegerToText(static_cast<int64_t>(fields.size()) + 1) +
                            Gbk("个字段中间有引号，却不是用引号括起来的");
                    return false;
                }
            }
            fields.push_back(std::move(field));
            if (m_pos >= m_text.size())
                return true;
            const char c = m_text[m_pos];
            if (c == ',') {
                ++m_pos;
                continue;
            }
            // CR LF, LF or a lone CR (an old Mac's export) end the record.
            m_pos += c == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n' ? 2 : 1;
            ++m_line;
            return true;
        }
    }

    // An empty line (nothing before its line break, or the file's end).
    bool SkipEmptyLine() {
        if (m_text.compare(m_pos, 2, "\r\n") == 0) {
            m_pos += 2;
        } else if (m_pos < m_text.size() && (m_text[m_pos] == '\n' || m_text[m_pos] == '\r')) {
            ++m_pos;
        } else {
            return false;
        }
        ++m_line;
        return true;
    }

    // The last fault was a quote that never closed (the line is its field's).
    bool UnbalancedQuote() const { return m_unbalancedQuote; }

  private:
    void CountLines(size_t from, size_t to) { m_line += LineBreaks(m_text, from, to); }

    std::string_view m_text;
    bool m_unbalancedQuote = false;
    size_t m_pos = 0;
    int m_line = 1;
};

}  // namespace

ImportResult ParseItemCsv(std::string_view bytes) {
    if (bytes.empty())
        return Fail(0, Gbk("文件是空的，不是导出的商品表。"));
    bool utf8 = false;
    if (bytes.substr(0, kBom.size()) == kBom) {
        bytes.remove_prefix(kBom.size());
        utf8 = true;
    }
    const size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        return Fail(LineOfOffset(bytes, nul), Gbk("含有空字符，这不是文字表格。"));

    const std::string headerGbk = CsvHeader();
    // The tool's GBK export is never valid UTF-8 (its header alone is not),
    // so a file that is valid UTF-8 throughout is read as UTF-8.
    const size_t valid = ValidUtf8Prefix(bytes);
    utf8 = utf8 || valid == bytes.size();
    std::string converted;
    std::string_view text = bytes;
    if (utf8) {
        if (valid != bytes.size())
            return Fail(LineOfOffset(bytes, valid),
                        Gbk("不是有效的UTF-8文字（文件按UTF-8读取）。"));
        // GBK can carry every character of the tool's own exports; the export
        // writes any other as "?", and so does this conversion.
        converted = Utf8ToGbkText(bytes);
        text = converted;
    }

    Reader reader(text);
    std::vector<std::string> fields;
    std::string error;
    auto failRecord = [&](int line) {
        ImportResult failed = Fail(line, error);
        if (reader.UnbalancedQuote())
            failed.fault = {ContentFault::Kind::UnbalancedQuote, line, {}, 0};
        return failed;
    };
    if (!reader.ReadRecord(fields, error))
        return failRecord(1);
    std::string header;
    for (size_t i = 0; i < fields.size(); ++i)
        header += (i ? "," : "") + fields[i];
    const bool withKeyword = header == CsvHeaderWithKeyword();
    if (header != headerGbk && !withKeyword) {
        return Fail(1, Gbk("表头不对，应为“") + headerGbk +
                           Gbk("”（可再加一列“关键词”），实际是“") + Shown(header) + Gbk("”。"));
    }
    const size_t columns = withKeyword ? kItemColumnCount + 1 : kItemColumnCount;

    ImportResult result;
    result.hasKeywordColumn = withKeyword;
    result.utf8 = utf8;
    while (!reader.AtEnd()) {
        if (reader.SkipEmptyLine())
            continue;
        const int line = reader.Line();
        if (!reader.ReadRecord(fields, error))
            return failRecord(reader.Line());
        if (fields.size() != columns) {
            return Fail(line, Gbk("有") + IntegerToText(static_cast<int64_t>(fields.size())) +
                                  Gbk("个字段，应为") +
                                  IntegerToText(static_cast<int64_t>(columns)) +
                                  Gbk("个（标题中的逗号没有用引号括起来？）。"));
        }
        // The export put an apostrophe before texts a spreadsheet would run.
        for (std::string& field : fields) {
            if (field.starts_with('\''))
                field = UndoSpreadsheetSafeText(field);
        }
        if (!DigitsOrEmpty(fields[kColNumber]))
            return Fail(line, Gbk("序号“") + Shown(fields[kColNumber]) + Gbk("”不是数字。"));
        if (!DigitsOrEmpty(fields[kColPage]))
            return Fail(line, Gbk("页数“") + Shown(fields[kColPage]) + Gbk("”不是数字。"));
        ImportedRow row;
        for (int c = 0; c < kItemColumnCount; ++c)
            row.cells[c] = std::move(fields[c]);
        if (withKeyword)
            row.keyword = std::move(fields[kItemColumnCount]);
        result.rows.push_back(std::move(row));
    }
    result.ok = true;
    return result;
}

ImportResult ImportItemCsv(const std::filesystem::path& path) {
    const FileBytes read = ReadBoundedFile(path, kMaxCsvFileBytes);
    if (!read.ok)
        return Fail(0, ReadRefusalText(read, kMaxCsvFileBytes));
    return ParseItemCsv(read.bytes);
}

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
    return static_cast<int>(table.AppendRows(std::move(cells), origins).size());
}

}  // namespace dp

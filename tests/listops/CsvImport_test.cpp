/*
 * Checks the CSV import that reads item lists back into a table. ParseItemCsv takes a file's bytes
 * as GBK, UTF-8 with or without its mark, or UTF-16 LE with its mark. It splits records on CRLF,
 * LF or a lone CR, honouring quotes, and returns either all rows or no rows with one fault and the
 * file line it begins on. ImportItemCsv adds reading from disk, refusing oversized or non-regular
 * files first, and AppendImportedRows adds parsed rows after the table's existing ones. Most
 * inputs come from the export's own CsvContent, so both sides are tested as a round trip.
 */
#include "listops/CsvImport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "file/BoundedFile.h"
#include "listops/CsvExport.h"
#include "support/NonPlainFiles.h"
#include "support/TempFolder.h"
#include "table/LookupFailure.h"
#include "text/Cp936.h"
#include "text/Utf8.h"

namespace dp::tests {
namespace {

using ::testing::HasSubstr;

// Four rows: an ordinary item, one whose title needs quoting, an empty reserved row, and one with
// full-width text. The time column of the second and fourth rows holds the texts
// ConnectionErrorText and TimeErrorText return.
std::vector<ItemRow> SampleRows() {
    return {
        {"1", "1", "连衣裙 夏季", "39.00", "1200", "旗舰店", "2026年12月7日10时30分",
         "http://item.taobao.com/item.htm?id=101", "101"},
        // Cells the export has to quote: comma, quote, line breaks.
        {"2", "1", "大码, \"显瘦\"\r\n第二行\n第三行", "9.9", "", "", ConnectionErrorText(),
         "http://item/102", "102"},
        {"", "", "", "", "", "", "", "", ""},  // a reserved row that stayed empty
        {"48", "2", "ａｂｃ　全角", "0", "5", "s", TimeErrorText(), "", "148"},
    };
}

// The sample rows that carry an item: the reserved row that stayed empty
// adds nothing to a table and is passed over.
std::vector<ItemRow> SampleItems() {
    const std::vector<ItemRow> rows = SampleRows();
    // Skips index 2, the empty reserved row, which the import drops.
    return {rows[0], rows[1], rows[3]};
}

// UTF-16 LE with its mark, as Windows tools save "Unicode" text (the
// characters used here lie in the Basic Multilingual Plane).
std::string Utf16Le(std::string_view utf8) {
    // FF FE is the little-endian byte-order mark. Each code point is then written as two bytes,
    // low byte first, so 0x4E2D becomes 2D then 4E.
    std::string out = "\xFF\xFE";
    const std::u32string points = DecodeUtf8(utf8).value();
    for (const char32_t c : points) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::vector<ItemRow> CellsOf(const ImportResult& result) {
    std::vector<ItemRow> rows;
    for (const ImportedRow& row : result.rows)
        rows.push_back(row.cells);
    return rows;
}

TEST(CsvImport, ReadsBackItsOwnExportInGbkAndUtf8) {
    const std::string gbk = CsvContent(SampleRows());
    const std::string utf8 = GbkToUtf8(gbk);
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"gbk", gbk, false},
        {"utf8", utf8, true},
        {"utf8 with byte-order mark", "\xEF\xBB\xBF" + utf8, true},
        {"utf16, as saved as Unicode text", Utf16Le(utf8), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = ParseItemCsv(c.bytes);
        ASSERT_TRUE(result.ok) << result.message;
        // result.utf8 is true for both the UTF-8 and the UTF-16 file, and false only for GBK.
        EXPECT_EQ(c.utf8, result.utf8);
        EXPECT_FALSE(result.hasKeywordColumn);
        EXPECT_EQ(SampleItems(), CellsOf(result));
    }
}

TEST(CsvImport, TenthColumnCarriesTheKeywordAndLfLinesAreRead) {
    // A tenth header column turns on the keyword column. These lines end in LF alone, and the
    // second row's keyword is empty after its trailing comma.
    const std::string text =
        CsvHeader() + ",关键词\n1,1,t,1,2,s,,http://i/1,1,连衣裙\n2,1,u,1,2,s,,http://i/2,2,\n";
    const ImportResult result = ParseItemCsv(text);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(result.hasKeywordColumn);
    ASSERT_EQ(2u, result.rows.size());
    EXPECT_EQ("连衣裙", result.rows[0].keyword);
    EXPECT_EQ("", result.rows[1].keyword);
    EXPECT_EQ("u", result.rows[1].cells[kColTitle]);
}

TEST(CsvImport, TheKeywordColumnBecomesTheRowsOrigin) {
    const std::string text = CsvHeader() + ",关键词\n1,1,t,1,2,s,,u,1,连衣裙\n";
    ImportResult result = ParseItemCsv(text);
    ASSERT_TRUE(result.ok);
    ItemTable table;
    // Returns the number of rows added. The keyword lands both in the row's origin and in the
    // table's keyword column, and the last argument shows up as the origin's fourth field.
    EXPECT_EQ(1, AppendImportedRows(table, std::move(result.rows), 4));
    EXPECT_EQ((RowOrigin{"连衣裙", 0, 0, 4}), table.OriginAt(0));
    EXPECT_EQ("连衣裙", table.Cell(0, kColKeyword));
}

TEST(CsvImport, HeaderAloneIsAnEmptyTable) {
    // CsvContent({}) is the header with no line break after it, which still parses as a table with
    // no rows.
    const ImportResult result = ParseItemCsv(CsvContent({}));
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.rows.empty());
}

// line is the expected errorLine, 0 for a fault that belongs to no line, as in the empty file.
struct BrokenFile {
    const char* name;
    std::string bytes;  // UTF-8 text unless marked
    int line;
    const char* messagePart;
};

std::string H() {
    return CsvHeader() + "\r\n";
}
// A valid nine-field row.
const char kGood[] = "1,1,t,1,2,s,,http://i/1,1\r\n";

TEST(CsvImport, BrokenFilesAreRefusedWithTheLineAndTheFault) {
    const BrokenFile cases[] = {
        {"empty file", "", 0, "文件是空的"},
        {"some other table", "name,price\r\n1,2\r\n", 1, "表头不对"},
        {"header of another order",
         "页数,序号,标题,促销价,付款数/收货数,卖家账号,下架时间,商品网址,商品ID\r\n", 1,
         "表头不对"},
        {"too few fields", H() + kGood + "2,1,t,1,2,s,,http://i/2\r\n", 3, "有8个字段，应为9个"},
        {"comma in an unquoted title", H() + "1,1,a,b,1,2,s,,http://i/1,1\r\n", 2, "有10个字段"},
        {"tenth field without its header", H() + "1,1,t,1,2,s,,http://i/1,1,x\r\n", 2, "应为9个"},
        {"quote never closed", H() + kGood + "2,1,\"open,1,2,s,,u,2\r\n3,1,t\r\n", 3,
         "第3行：引号没有配对"},
        {"text after a closing quote", H() + "1,1,\"t\"x,1,2,s,,u,1\r\n", 2,
         "结束引号后面还有文字"},
        {"quote inside a bare field", H() + "1,1,t\"x,1,2,s,,u,1\r\n", 2, "中间有引号"},
        {"number that is no number", H() + kGood + kGood + "abc,1,t,1,2,s,,u,1\r\n", 4,
         "序号“abc”不是数字"},
        {"page that is no number", H() + "1,第一页,t,1,2,s,,u,1\r\n", 2, "页数“第一页”不是数字"},
        {"a lone CR ends a line", H() + "1,1,t\r1,1,2,s,,u,1\r\n", 2, "有3个字段"},
        {"more fields than a sheet has columns", H() + kGood + std::string(5000, ',') + "\r\n", 3,
         "单元格 AMK3 超出了 1024 列的上限"},
        {"zero byte", H() + kGood + std::string("1,1,t\0x,1,2,s,,u,1\r\n", 20), 3, "空字符"},
        {"broken UTF-8 after a byte-order mark",
         "\xEF\xBB\xBF" + H() + kGood + "1,1,\xE4\xB8,1,2,s,,u,1\r\n", 3, "不是有效的UTF-8"},
    };
    // Each refusal returns no rows, and when the line is known the message carries it as 第N行.
    for (const BrokenFile& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result = ParseItemCsv(c.bytes);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.rows.empty());
        EXPECT_EQ(c.line, result.errorLine);
        const std::string message = result.message;
        EXPECT_THAT(message, HasSubstr(c.messagePart));
        if (c.line > 0) {
            EXPECT_THAT(message, HasSubstr("第" + std::to_string(c.line) + "行"));
        }
    }
}

TEST(CsvImport, LoneCarriageReturnsEndLinesAsLineFeedsDo) {
    // An export saved by an old Mac program: CR alone, also inside a
    // quoted title, which keeps it.
    const std::string text =
        H() + "1,1,t,1,2,s,,u,1\r2,1,\"a\rb\",1,2,s,,u,2\r\r3,1,t,1,2,s,,u,3\r";
    const ImportResult result = ParseItemCsv(text);
    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(result.rows[1].cells[kColTitle], "a\rb");
    // A fault after them names its line as an editor counts it.
    const ImportResult late = ParseItemCsv(text + "4,1,\"t\r");
    EXPECT_EQ(late.errorLine, 7);
    EXPECT_EQ(late.fault.kind, ContentFault::Kind::UnbalancedQuote);
}

TEST(CsvImport, QuotedLineBreaksCountTowardTheLineOfALaterFault) {
    // Row 1 spans lines 2-4; the faulty row starts on line 5.
    const std::string text = H() + "1,1,\"a\r\nb\r\nc\",1,2,s,,u,1\r\n2,1,t\r\n";
    const ImportResult result = ParseItemCsv(text);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(5, result.errorLine);
}

TEST(CsvImport, AFaultNamesTheFilesOwnLineInEveryEncoding) {
    // Blank lines, a title over three lines and a row of commas come before
    // the faulty row, which begins on line 8 as an editor counts.
    const std::string good =
        CsvHeader() + "\r\n\r\n1,1,\"a\r\nb\nc\",1,2,s,,u,1\r\n\r\n,,,,,,,,\r\n";
    const std::string bad = good + "2,1,t\r\n";
    const struct {
        const char* name;
        // The capture-less lambdas convert to this plain function pointer, as Utf16Le already is.
        std::string (*encode)(std::string_view);
    } encodings[] = {
        {"gbk", [](std::string_view t) { return Utf8ToGbkText(t); }},
        {"utf8", [](std::string_view t) { return std::string(t); }},
        {"utf16", Utf16Le},
    };
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.name);
        const ImportResult read = ParseItemCsv(e.encode(good));
        ASSERT_TRUE(read.ok) << read.message;
        ASSERT_EQ(read.rows.size(), 1u);
        EXPECT_EQ(read.rows[0].cells[kColTitle], "a\r\nb\nc");
        const ImportResult refused = ParseItemCsv(e.encode(bad));
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.errorLine, 8);
        EXPECT_THAT(refused.message, HasSubstr("第8行：有3个字段"));
    }
}

TEST(CsvImport, AHugeFileOfRowsWithoutAnItemKeepsNoneOfThem) {
    // A million records of empty fields and blank lines, rows of a number
    // and a page alone, then one item.
    const std::filesystem::path folder = NewTempFolder("dp_csvimport_");
    const std::filesystem::path file = folder / "items.csv";
    {
        std::ofstream out(file, std::ios::binary);
        out << CsvHeader() << "\r\n";
        // Each pass writes an all-empty record, a blank line and a row holding only a number and a
        // page. After 500000 passes, none of these may become a row, and only the final item
        // survives.
        for (int i = 0; i < 500000; ++i)
            out << ",,,,,,,,\r\n\r\n7,1,,,,,,,\r\n";
        out << "8,1,t,1,2,s,,u,1\r\n";
    }
    const ImportResult result = ImportItemCsv(file);
    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].cells, (ItemRow{"8", "1", "t", "1", "2", "s", "", "u", "1"}));
    std::filesystem::remove_all(folder);
}

TEST(CsvImport, AFileOfMoreItemsThanATableTakesIsRefusedWhole) {
    const std::string row = ",,t,,,,,,\r\n";
    std::string text = CsvHeader() + "\r\n";
    // Reserving for one more row than the limit avoids regrowing the string while it is built and
    // when the extra row is added.
    text.reserve(text.size() + (kMaxImportedRows + 1) * row.size());
    for (size_t i = 0; i < kMaxImportedRows; ++i)
        text += row;
    const ImportResult full = ParseItemCsv(text);
    ASSERT_TRUE(full.ok) << full.message;
    EXPECT_EQ(full.rows.size(), kMaxImportedRows);
    // One row over kMaxImportedRows refuses the whole file instead of keeping the first rows.
    const ImportResult over = ParseItemCsv(text + row);
    EXPECT_FALSE(over.ok);
    EXPECT_TRUE(over.rows.empty());
    EXPECT_THAT(over.message, HasSubstr("超过 200000 行"));
}

TEST(CsvImport, ExportThenImportGivesBackTextsThatBeginWithASign) {
    // Each lead a spreadsheet would run, in the title and the seller, and
    // texts that only look like the export's apostrophe.
    const std::vector<std::string> leads = {
        "=1+1", "+1",       "-2+3", "@SUM(1,2)", "\t=1", "\r=1", " =1",
        "＝1",  "-50%大促", "'=1",  "'plain",    "'",    "-5",   "连衣裙",
    };
    std::vector<ItemRow> rows;
    for (size_t i = 0; i < leads.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        rows.push_back({n, "1", leads[i], "1.00", "2", leads[i], "", "http://i/" + n, n});
    }
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "utf8" : "gbk");
        // CsvContent always gives GBK; the UTF-8 case converts that same content.
        const std::string gbk = CsvContent(rows);
        const ImportResult result = ParseItemCsv(utf8 ? GbkToUtf8(gbk) : gbk);
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(rows, CellsOf(result));
    }
    // A file the tool wrote before the apostrophe reads as it did.
    const ImportResult old = ParseItemCsv(CsvHeader() + "\r\n1,1,=1+1,1,2,-s,,u,1\r\n");
    ASSERT_TRUE(old.ok);
    EXPECT_EQ("=1+1", old.rows.at(0).cells[kColTitle]);
    EXPECT_EQ("-s", old.rows.at(0).cells[kColSeller]);
}

TEST(CsvImport, AFileWithKeywordsReadsBackWithThem) {
    std::vector<TableRow> rows(3);
    const char* keywords[] = {"连衣裙", "半身裙", "=1+1"};
    for (int i = 0; i < 3; ++i) {
        rows[i].cells = SampleItems()[i];
        rows[i].origin.keyword = keywords[i];
    }
    const std::string content = CsvContentWithKeywords(rows);
    // The keyword header adds a tenth column, and the "=1+1" keyword gets the apostrophe at its
    // line's end like any other cell.
    EXPECT_TRUE(content.starts_with(Utf8ToGbkText(CsvHeader() + ",关键词\r\n")));
    EXPECT_NE(content.find("'=1+1\r\n"), std::string::npos);
    const ImportResult result = ParseItemCsv(content);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(result.hasKeywordColumn);
    ASSERT_EQ(3u, result.rows.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].cells, result.rows[i].cells);
        EXPECT_EQ(keywords[i], result.rows[i].keyword);
    }
    // With no rows the keyword export is the GBK header alone, with no line break.
    EXPECT_EQ(Utf8ToGbkText(CsvHeaderWithKeyword()), CsvContentWithKeywords({}));
}

TEST(CsvImport, MissingFileSaysSo) {
    const ImportResult result = ImportItemCsv("/nonexistent/folder/items.csv");
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.message, HasSubstr("无法读取文件"));
}

TEST(CsvImport, FilesThatCannotBeATableAreRefusedBeforeTheyAreRead) {
    const std::filesystem::path folder = NewTempFolder("dp_csvimport_");
    // One endless line, one byte over the limit (sparse: nothing is written).
    const std::filesystem::path huge = folder / "huge.csv";
    std::ofstream(huge) << CsvHeader() << ",";
    // Extends the file with zero bytes to one byte over kMaxCsvFileBytes, so the size check is
    // what refuses it.
    std::filesystem::resize_file(huge, kMaxCsvFileBytes + 1);
    struct Case {
        std::filesystem::path path;
        const char* says;
    };
    std::vector<Case> cases = {{huge, "超过 64 MiB 的上限"}};
    // Every path NoPlainFiles returns must be refused as not a regular file.
    for (const std::filesystem::path& path : NoPlainFiles(folder, "items.csv"))
        cases.push_back({path, "不是普通文件"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ImportResult result = ImportItemCsv(c.path);
        EXPECT_FALSE(result.ok);
        EXPECT_THAT(result.message, HasSubstr(c.says));
    }
    std::filesystem::remove_all(folder);
}

TEST(CsvImport, AppendedRowsFollowTheTableAsTheFileHasThem) {
    ItemTable table;
    table.AppendEmptyRows(2);
    const ImportResult result = ParseItemCsv(CsvContent(SampleRows()));
    ASSERT_TRUE(result.ok);
    // Three rows are added because the empty reserved row is skipped. They land at indexes 2-4
    // after the two existing rows, in file order, so SampleRows()[3] ends up at row 4.
    EXPECT_EQ(3, AppendImportedRows(table, result.rows));
    ASSERT_EQ(5, table.RowCount());
    EXPECT_EQ(SampleRows()[0], table.Row(2));
    EXPECT_EQ(SampleRows()[3], table.Row(4));
}

}  // namespace
}  // namespace dp::tests

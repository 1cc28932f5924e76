// Importing own items from the tool's own exports (CSV, workbook), from the
// plan's export and from a text file; the plan's CSV file itself.
#include "plan/OwnItemImport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "listops/CsvExport.h"
#include "listops/XlsxExport.h"
#include "plan/PlanExport.h"
#include "text/Cp936.h"
#include "text/Utf8.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// The folder name holds the process id and the test's name, so concurrent runs and different tests
// never share files.
class Scratch : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("dp_ownimport_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // Same binary write as in the hostile-file tests: the bytes land exactly as given, with no
    // line-end translation.
    fs::path File(const std::string& name, const std::string& bytes) const {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path m_dir;
};

// Row b differs from a in both id and title. Row c copies a with only its number changed, so
// importing yields two items and one repeat. The comma in a's title makes the CSV export quote
// that field.
std::vector<ItemRow> ExportedRows() {
    ItemRow a;
    a[kColNumber] = "1";
    a[kColTitle] = "夏季,连衣裙";
    a[kColDelist] = "2026-12-17 21:05:00";
    a[kColItemId] = "654321987012";
    ItemRow b = a;
    b[kColNumber] = "2";
    b[kColTitle] = "围巾";
    b[kColItemId] = "600000000001";
    ItemRow c = a;  // the same item from a second press counts once
    c[kColNumber] = "3";
    return {a, b, c};
}

// Reduces a parse to (id, title) pairs in the parse's order, so a result compares directly against
// kExpected.
std::vector<std::pair<std::string, std::string>> IdsAndTitles(const OwnItemParse& parse) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const OwnItemEntry& e : parse.items)
        out.emplace_back(e.itemId, e.title);
    return out;
}

// Holds the first-seen order of ExportedRows; the repeat in row c adds nothing to it.
const std::vector<std::pair<std::string, std::string>> kExpected = {{"654321987012", "夏季,连衣裙"},
                                                                    {"600000000001", "围巾"}};

TEST_F(Scratch, ItemExportCsv) {
    // The CSV path must drop row c as a repeat and count it once in `repeats`.
    const OwnItemParse parse = ImportOwnItems(File("items.csv", CsvContent(ExportedRows())));
    ASSERT_TRUE(parse.ok) << parse.message;
    EXPECT_EQ(IdsAndTitles(parse), kExpected);
    EXPECT_EQ(parse.repeats, 1);
}

TEST_F(Scratch, ItemExportWorkbook) {
    const fs::path path = m_dir / "items.xlsx";
    // The same rows through the workbook writer must import to the same pairs as the CSV export.
    ASSERT_TRUE(WriteXlsx(ItemSheet(ExportedRows()), path).ok);
    const OwnItemParse parse = ImportOwnItems(path);
    ASSERT_TRUE(parse.ok) << parse.message;
    EXPECT_EQ(IdsAndTitles(parse), kExpected);
}

TEST_F(Scratch, PlanExportsReadBack) {
    DelistPlan plan;
    for (const auto& [id, title] : kExpected) {
        PlanRow row;
        row.itemId = id;
        row.title = title;
        plan.rows.push_back(row);
    }
    // Both plan formats must round-trip: each export is read back by the same importer and yields
    // the rows it was given.
    for (const char* name : {"plan.csv", "plan.xlsx"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ExportPlan(plan, m_dir / name).ok);
        const OwnItemParse parse = ImportOwnItems(m_dir / name);
        ASSERT_TRUE(parse.ok) << parse.message;
        EXPECT_EQ(IdsAndTitles(parse), kExpected);
    }
}

// Titles starting with =, - or @ must be written with a leading apostrophe. The @ title also holds
// a comma, so its whole field, apostrophe included, is quoted. Reading back must give the original
// titles. PlanCsvContent's bytes are turned to UTF-8 here before the search.
TEST_F(Scratch, PlanCsvWritesSignedTitlesAsTextAndReadsThemBack) {
    const std::vector<std::pair<std::string, std::string>> signedTitles = {
        {"654321987012", "=1+1"}, {"600000000001", "-50%大促"}, {"600000000002", "@A1,x"}};
    DelistPlan plan;
    for (const auto& [id, title] : signedTitles) {
        PlanRow row;
        row.itemId = id;
        row.title = title;
        plan.rows.push_back(row);
    }
    const std::string content = GbkToUtf8(PlanCsvContent(plan));
    EXPECT_NE(content.find("\r\n654321987012,'=1+1,"), std::string::npos) << content;
    EXPECT_NE(content.find("\r\n600000000001,'-50%大促,"), std::string::npos) << content;
    EXPECT_NE(content.find("\r\n600000000002,\"'@A1,x\","), std::string::npos) << content;
    ASSERT_TRUE(ExportPlan(plan, m_dir / "plan.csv").ok);
    const OwnItemParse parse = ImportOwnItems(m_dir / "plan.csv");
    ASSERT_TRUE(parse.ok) << parse.message;
    EXPECT_EQ(IdsAndTitles(parse), signedTitles);
}

TEST_F(Scratch, TextFileUtf8OrGbk) {
    const std::string utf8 =
        "\xEF\xBB\xBFhttps://item.taobao.com/item.htm?id=654321987012\t夏季,连衣裙\r\n"
        "600000000001  围巾\r\n";
    // The same text with and without its 3-byte UTF-8 mark: substr(3) drops the EF BB BF. Both
    // must import alike, with a title after a tab or after two blanks.
    for (const std::string& bytes : {utf8, utf8.substr(3)}) {
        const OwnItemParse parse = ImportOwnItems(File("ids.txt", bytes));
        ASSERT_TRUE(parse.ok) << parse.message;
        EXPECT_EQ(IdsAndTitles(parse), kExpected);
    }
}

// UTF-16 as some tools and scripts save it, without a byte-order mark, in
// either byte order: the ids of a text file, and a table's header and rows.
TEST_F(Scratch, Utf16WithoutAMark) {
    const std::string text =
        "https://item.taobao.com/item.htm?id=654321987012\t夏季,连衣裙\r\n600000000001  围巾\r\n";
    const std::string table =
        "宝贝ID\t宝贝名称\r\n654321987012\t夏季,连衣裙\r\n600000000001\t围巾\r\n";
    for (const std::string* content : {&text, &table}) {
        for (const bool little : {true, false}) {
            SCOPED_TRACE(std::string(little ? "LE " : "BE ") + *content);
            std::string bytes;
            // Each code point becomes one 16-bit unit, written low byte first for little-endian
            // and high byte first otherwise. For example, '1' (U+0031) gives 31 00 or 00 31.
            const std::u32string points = DecodeUtf8(*content).value_or(U"");
            for (const char32_t unit : points) {  // all in the BMP
                const char low = static_cast<char>(unit & 0xFF);
                const char high = static_cast<char>(unit >> 8);
                bytes += little ? low : high;
                bytes += little ? high : low;
            }
            // No byte-order mark is written, so the import must work out the encoding and byte
            // order from the bytes alone, for both the plain list and the tab-separated table.
            const OwnItemParse parse = ImportOwnItems(File("ids.txt", bytes));
            ASSERT_TRUE(parse.ok) << parse.message;
            EXPECT_EQ(IdsAndTitles(parse), kExpected);
        }
    }
}

// A missing file must be refused. "PK not really" only begins like a zip archive, and its message
// must name xlsx. A valid workbook with no id column must get a message that names the id column.
TEST_F(Scratch, UnreadableFilesSayWhy) {
    EXPECT_FALSE(ImportOwnItems(m_dir / "missing.txt").ok);
    const OwnItemParse broken = ImportOwnItems(File("broken.xlsx", "PK not really"));
    EXPECT_FALSE(broken.ok);
    EXPECT_NE(broken.message.find("xlsx"), std::string::npos);
    const fs::path other = m_dir / "other.xlsx";
    XlsxSheet sheet;
    sheet.name = "x";
    sheet.header = {"名称"};
    ASSERT_TRUE(WriteXlsx(sheet, other).ok);
    EXPECT_NE(ImportOwnItems(other).message.find("商品ID"), std::string::npos);
}

// Tables from elsewhere (the marketplace's back office, a spreadsheet) keep
// their title column, whatever its common name.
TEST_F(Scratch, OtherTablesKeepTheirTitleColumn) {
    // The title column sits under different header names and in different places, with CRLF or LF
    // line ends. A price column must be ignored, and the quoted title keeps its comma.
    const char* tables[] = {
        "宝贝名称,商品ID,价格\r\n\"夏季,连衣裙\",654321987012,39.00\r\n围巾,600000000001,9\r\n",
        "ID,Title\n654321987012,\"夏季,连衣裙\"\n600000000001,围巾\n",
        "商品名称,宝贝ID\n\"夏季,连衣裙\",654321987012\n围巾,600000000001\n",
    };
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        const OwnItemParse parse = ImportOwnItems(File("mine.csv", table));
        ASSERT_TRUE(parse.ok) << parse.message;
        EXPECT_EQ(IdsAndTitles(parse), kExpected);
    }
}

// An id a spreadsheet wrote as 6.82853E+11 has lost its last digits: the
// whole file is refused, with the line and what to do.
TEST_F(Scratch, IdsInScientificNotationAreRefusedWithTheHint) {
    const struct {
        const char* bytes;
        const char* line;
    } cases[] = {
        {"商品ID,标题\r\n654321987012,裙\r\n6.82853E+11,围巾\r\n", "第3行"},
        {"654321987012\n6.82853e11  围巾\n", "第2行"},
        {"标题,商品ID\n裙,6E+11\n", "第2行"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const OwnItemParse parse = ImportOwnItems(File("mine.csv", c.bytes));
        EXPECT_FALSE(parse.ok);
        EXPECT_EQ(parse.refusal, OwnItemRefusal::SpreadsheetNumber);
        const std::string message = parse.message;
        EXPECT_NE(message.find(c.line), std::string::npos) << message;
        EXPECT_NE(message.find("科学计数法"), std::string::npos) << message;
        EXPECT_NE(message.find("“文本”"), std::string::npos) << message;
    }
    // A price or a small number in that form is no id.
    for (const char* text : {"1.5E+3", "6.8E+4", "E+11", "6.E+11", "6.82853E+11x"})
        EXPECT_FALSE(IsSpreadsheetNumber(text)) << text;
}

// The lines a table's reading left out are the file's own line numbers.
TEST_F(Scratch, IgnoredLinesAreTheFilesLines) {
    const OwnItemParse parse = ImportOwnItems(
        File("mine.csv", "商品ID,标题\r\n654321987012,a\r\nabc,b\r\n600000000001,c\r\n"));
    ASSERT_TRUE(parse.ok) << parse.message;
    EXPECT_EQ(parse.ignoredLines, (std::vector<int>{3}));
    EXPECT_NE(OwnItemParseSummary(parse).find("第3行"), std::string::npos);
}

// A blank line and a quoted line break count: the message names the line
// the record begins on, as the seller's editor shows it.
TEST_F(Scratch, LinesAfterABlankLineAndAQuotedBreak) {
    const OwnItemParse parse = ImportOwnItems(
        File("mine.csv",
             "宝贝名称,商品ID,价格\r\n\r\n\"连衣裙\r\n夏季\",654321987012,39\r\n围巾,abc,5\r\n"));
    ASSERT_TRUE(parse.ok) << parse.message;
    EXPECT_EQ(parse.ignoredLines, (std::vector<int>{5}));
    ASSERT_EQ(parse.items.size(), 1u);
    EXPECT_EQ(parse.items[0].line, 3);
    // The title column in any position.
    EXPECT_EQ(parse.items[0].title, "连衣裙\n夏季");
}

// A workbook's rows are named by their own numbers, an empty row between.
TEST_F(Scratch, WorkbookRowsByTheirOwnNumbers) {
    // The header is spreadsheet row 1, the item row 2, the empty row 3 and "abc" row 4. The
    // ignored line must be 4, the sheet's own row number, not a count of data rows.
    const fs::path path = m_dir / "mine.xlsx";
    XlsxSheet sheet;
    sheet.name = "x";
    sheet.header = {"商品ID", "宝贝名称"};
    sheet.rows = {{XlsxCell::Text("654321987012"), XlsxCell::Text("围巾")},
                  {},
                  {XlsxCell::Text("abc"), XlsxCell::Text("b")}};
    ASSERT_TRUE(WriteXlsx(sheet, path).ok);
    const OwnItemParse parse = ImportOwnItems(path);
    ASSERT_TRUE(parse.ok) << parse.message;
    EXPECT_EQ(parse.ignoredLines, (std::vector<int>{4}));
    ASSERT_EQ(parse.items.size(), 1u);
    EXPECT_EQ(parse.items[0].title, "围巾");
}

TEST_F(Scratch, TitleColumnInAnyPosition) {
    // The title column first, last and after the price, with CRLF or LF line ends, must always
    // give the same single pair.
    for (const char* text : {"宝贝名称,商品ID,价格\r\n围巾,654321987012,39\r\n",
                             "价格,商品ID,宝贝名称\r\n39,654321987012,围巾\r\n",
                             "商品ID,价格,宝贝名称\n654321987012,39,围巾\n"}) {
        SCOPED_TRACE(text);
        const OwnItemParse parse = ImportOwnItems(File("mine.csv", text));
        ASSERT_TRUE(parse.ok) << parse.message;
        EXPECT_EQ(IdsAndTitles(parse),
                  (std::vector<std::pair<std::string, std::string>>{{"654321987012", "围巾"}}));
    }
}

TEST(PlanCsv, HeaderLineEndsAndQuoting) {
    // Only currentText and reason are set besides id and title, so the suggested time, re-list
    // time and action columns come out empty between them.
    DelistPlan plan;
    PlanRow row;
    row.itemId = "654321987012";
    row.title = "夏季,\"新款\"";
    row.currentText = "连接错误！";
    row.reason = "下架时间未知";
    plan.rows.push_back(row);
    // Both the header and the row end in CRLF. The title holds a comma and quotes, so the field is
    // quoted and each inner quote doubled. PlanCsvContent's bytes are turned to UTF-8 before the
    // comparison.
    EXPECT_EQ(GbkToUtf8(PlanCsvContent(plan)),
              "商品ID,标题,现在下架时间,建议下架时间,重新上架时刻,操作,原因\r\n"
              "654321987012,\"夏季,\"\"新款\"\"\",连接错误！,,,,下架时间未知\r\n");
}

}  // namespace
}  // namespace dp::tests

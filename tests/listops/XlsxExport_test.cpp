// The workbook is read back by a reader of its own: Python's zipfile and the
// sheets' XML.
#include "listops/XlsxExport.h"

#include "listops/GridXlsx.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "support/WorkbookReader.h"
#include "table/LookupFailure.h"
#include "text/Cp936.h"
#include "text/Text.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

using ReadBack = WorkbookReadBack;

// Each process gets its own temporary folder named by its pid. It is created before every test and
// removed with its contents afterwards.
class XlsxExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("dp_xlsx_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(XlsxExportTest, ItemTableReadsBackWithNumbersTimesAndAFrozenHeader) {
    // The second row covers a title with a comma and quotes, empty price, count, seller and link
    // cells, and a lookup failure text in the delist column.
    const std::vector<ItemRow> rows = {
        {"1", "1", "连衣裙 夏季新款 韩版修身显瘦中长款", "39.90", "1200", "旗舰店",
         "2026年12月7日10时30分", "http://item.taobao.com/item.htm?id=612345678901",
         "612345678901"},
        {"2", "1", "a, \"b\"", "", "", "", ConnectionErrorText(), "", "7"},
    };
    const fs::path file = m_dir / "items.xlsx";
    ASSERT_TRUE(IsXlsxPath(file));
    // The keyword list has one entry, so only the first data row gets a keyword cell in column J.
    const ExportResult result = WriteXlsx(ItemSheet(rows, {"连衣裙"}), file);
    ASSERT_TRUE(result.ok) << result.errorText;

    const ReadBack back = ReadWorkbook(file, m_dir);
    ASSERT_FALSE(back.cells.empty()) << "python3 could not read the workbook";
    // Returns the reader's type code and text for a cell reference, or {'-', ""} when the workbook
    // has no such cell. The codes seen here are 's' string, 'n' number and 'd' date.
    auto cell = [&](const char* ref) {
        const auto it = back.cells.find(ref);
        return it == back.cells.end() ? std::pair<char, std::string>{'-', ""} : it->second;
    };
    EXPECT_EQ(std::make_pair('s', std::string("序号")), cell("A1"));
    EXPECT_EQ(std::make_pair('s', std::string("商品ID")), cell("I1"));
    EXPECT_EQ(std::make_pair('s', std::string("关键词")), cell("J1"));
    EXPECT_EQ(std::make_pair('s', std::string("连衣裙")), cell("J2"));
    EXPECT_EQ('-', cell("J3").first);  // a row without a keyword
    EXPECT_EQ(std::make_pair('n', std::string("1")), cell("A2"));
    // "39.90" is stored as the number 39.9. The two decimals come back only through the display
    // format checked below.
    EXPECT_EQ(std::make_pair('n', std::string("39.9")), cell("D2"));
    EXPECT_EQ(std::make_pair('n', std::string("1200")), cell("E2"));
    // Prices show two decimals as the CSV has them; counts are whole.
    EXPECT_EQ(back.shown.at("D2"), "0.00");
    EXPECT_EQ(back.shown.at("E2"), "0");
    EXPECT_EQ(back.shown.at("A2"), "0");
    EXPECT_EQ(std::make_pair('s', std::string("连衣裙 夏季新款 韩版修身显瘦中长款")), cell("C2"));
    // 2026-12-07 10:30 is day 46363 after 1899-12-30, and 10.5 / 24 of a day.
    EXPECT_EQ('d', cell("G2").first);
    EXPECT_NEAR(46363.4375, std::stod(cell("G2").second), 1e-9);
    // Ids stay texts: they are names, not amounts.
    EXPECT_EQ(std::make_pair('s', std::string("612345678901")), cell("I2"));
    EXPECT_EQ(std::make_pair('s', std::string("a, \"b\"")), cell("C3"));
    EXPECT_EQ(std::make_pair('s', ConnectionErrorText()), cell("G3"));
    EXPECT_EQ('-', cell("D3").first);  // an empty cell is left out
    EXPECT_EQ(" 1 frozen", back.pane);
    // Widths follow the longest text: the title is wider than the page column.
    ASSERT_EQ(10u, back.widths.size());
    EXPECT_GE(back.widths.at(3), 34);
    EXPECT_LT(back.widths.at(2), 10);
    EXPECT_GE(back.widths.at(8), 47);
}

TEST_F(XlsxExportTest, TextsThatBeginWithASignAreStringsNeverFormulas) {
    // The workbook keeps the captured text: a string cell is never run, so it
    // needs no apostrophe.
    const std::vector<std::string> leads = {"=1+1", "+1+1", "-2+3", "@SUM(1,2)", "\t=1",
                                            "\r=1", " =1",  "＝1",  "-50%大促"};
    std::vector<ItemRow> rows;
    for (size_t i = 0; i < leads.size(); ++i) {
        // The price "=2*3" is not a number and stays a string. The count "-4" is a number, and the
        // seller, delist and link cells are given sign-led texts too.
        rows.push_back({std::to_string(i + 1), "1", leads[i], "=2*3", "-4", leads[i], "-",
                        "=HYPERLINK(\"http://x\")", "9"});
    }
    const fs::path file = m_dir / "leads.xlsx";
    ASSERT_TRUE(WriteXlsx(ItemSheet(rows), file).ok);
    const ReadBack back = ReadWorkbook(file, m_dir);
    ASSERT_TRUE(back.read) << "python3 could not read the workbook";
    EXPECT_EQ(0, back.formulas);
    for (size_t i = 0; i < leads.size(); ++i) {
        const std::string r = std::to_string(i + 2);
        // The expected text goes through ShownControls, so the leads holding a tab or CR compare
        // in the form the reader reports them.
        const std::pair<char, std::string> text{'s', ShownControls(leads[i])};
        EXPECT_EQ(text, back.Cell("C" + r)) << r;
        EXPECT_EQ(text, back.Cell("F" + r)) << r;
        EXPECT_EQ(std::make_pair('s', std::string("=2*3")), back.Cell("D" + r));
        EXPECT_EQ(std::make_pair('n', std::string("-4")), back.Cell("E" + r));
        EXPECT_EQ(std::make_pair('s', std::string("-")), back.Cell("G" + r));
        EXPECT_EQ(std::make_pair('s', std::string("=HYPERLINK(\"http://x\")")), back.Cell("H" + r));
    }
}

TEST_F(XlsxExportTest, TheWindowsWorkbookNamesEachRowsKeyword) {
    ItemTable table;
    for (const char* keyword : {"连衣裙", "=半身裙"}) {
        RowOrigin origin;
        origin.keyword = keyword;
        // Two rows per keyword: the first keyword's rows become sheet rows 2 and 3, the second's
        // rows 4 and 5. Each gets a title so that it carries content.
        const std::vector<RowId> ids = table.AppendEmptyRows(2, origin);
        for (const RowId id : ids)
            table.SetCellById(id, kColTitle, "t");
    }
    const fs::path file = m_dir / "window.xlsx";
    ASSERT_TRUE(ExportItemsXlsx(table, file).ok);
    const ReadBack back = ReadWorkbook(file, m_dir);
    ASSERT_TRUE(back.read);
    EXPECT_EQ(std::make_pair('s', std::string("关键词")), back.Cell("J1"));
    EXPECT_EQ(std::make_pair('s', std::string("连衣裙")), back.Cell("J3"));
    // A keyword is a text like any other: a string, never a formula.
    EXPECT_EQ(std::make_pair('s', std::string("=半身裙")), back.Cell("J4"));
    EXPECT_EQ(std::make_pair('s', std::string("=半身裙")), back.Cell("J5"));
    EXPECT_EQ(0, back.formulas);
}

// The window's workbook has the columns of its CSV, the collection's moment
// included, and its prices read as the CSV's: 1771.00, not 1771.
TEST_F(XlsxExportTest, TheWindowsWorkbookHasTheColumnsOfItsCsv) {
    ItemTable table;
    RowOrigin origin;
    origin.keyword = "连衣裙";
    origin.press = 7;
    const std::vector<RowId> ids = table.AppendEmptyRows(2, origin);
    const ItemRow first = {"1",
                           "1",
                           "连衣裙",
                           "1771.00",
                           "35",
                           "旗舰店",
                           "2026年12月7日10时30分",
                           "http://item.taobao.com/item.htm?id=6",
                           "6"};
    // The first row is filled in every column. The second gets only a price that is not a number,
    // while its keyword still comes from the row's origin.
    for (int c = 0; c < kItemColumnCount; ++c)
        table.SetCellById(ids[0], c, first[static_cast<size_t>(c)]);
    table.SetCellById(ids[1], kColPrice, "面议");
    // The moment is keyed by the press number that the rows' origin carries (7), which is how
    // column K of each row is found.
    const std::map<uint64_t, DateTime> collected = {{7, MakeDateTime(2026, 12, 14, 13, 0, 0)}};
    const fs::path file = m_dir / "window.xlsx";
    ASSERT_TRUE(ExportItemsXlsx(table, file, collected).ok);
    const ReadBack back = ReadWorkbook(file, m_dir);
    ASSERT_TRUE(back.read);

    const std::vector<std::string> header = Split(CsvHeaderWithOrigin(), ",");
    ASSERT_EQ(header.size(), 11u);
    for (size_t c = 0; c < header.size(); ++c) {
        // Building letters as 'A' + c only works up to Z, which is enough for the 11 columns A to
        // K.
        const std::string ref = std::string(1, static_cast<char>('A' + c)) + "1";
        EXPECT_EQ(back.Cell(ref), std::make_pair('s', header[c])) << ref;
    }
    EXPECT_EQ(back.Cell("L1").first, '-');
    EXPECT_EQ(back.widths.size(), 11u);
    EXPECT_EQ(back.Cell("D2"), std::make_pair('n', std::string("1771")));
    EXPECT_EQ(back.shown.at("D2"), "0.00");
    EXPECT_EQ(back.Cell("E2"), std::make_pair('n', std::string("35")));
    EXPECT_EQ(back.shown.at("E2"), "0");
    // 2026-12-14 13:00 is day 46370 after 1899-12-30, and 13 / 24 of a day.
    EXPECT_EQ(back.Cell("K2").first, 'd');
    EXPECT_NEAR(std::stod(back.Cell("K2").second), 46370 + 13.0 / 24, 1e-9);
    EXPECT_EQ(back.shown.at("K2"), "yyyy-mm-dd hh:mm:ss");
    // A price that is no number stays the text the CSV has.
    EXPECT_EQ(back.Cell("D3"), std::make_pair('s', std::string("面议")));
    EXPECT_EQ(back.Cell("J3"), std::make_pair('s', std::string("连衣裙")));
}

// The subfolder is never created, so opening the workbook for writing fails.
TEST_F(XlsxExportTest, UnwritablePathGivesAReason) {
    const ExportResult result =
        WriteXlsx(ItemSheet(std::vector<ItemRow>{}), m_dir / "missing" / "items.xlsx");
    EXPECT_FALSE(result.ok);
    // What went wrong with the file, not the library's "Zip generic error".
    EXPECT_EQ(result.errorText.rfind("工作簿没有写出：", 0), 0u) << result.errorText;
    EXPECT_EQ(result.errorText.find("ZIP"), std::string::npos);
}

// One row on the export day at 10:30 with count 12: it falls in column 1 hour 10, so sheet row 12
// has count 1 and sum 12. Hour 11 on row 13 has count 0, no sum cell, and still a numeric score.
TEST_F(XlsxExportTest, AnalysisReadsBackWithOneLinePerHourOfTheWeek) {
    ItemRow cells;
    cells[kColCount] = "12";
    cells[kColDelist] = "2026年12月7日10时30分";
    const SlotAnalysis analysis = AnalyseSlots({AnalysisRowOf(cells)}, MakeDateTime(2026, 12, 7));
    const fs::path file = m_dir / "grid.xlsx";
    ASSERT_TRUE(ExportGridXlsx(analysis, file).ok);
    const ReadBack back = ReadWorkbook(file, m_dir);
    ASSERT_FALSE(back.cells.empty());
    EXPECT_EQ(std::make_pair('s', std::string("日期")), back.cells.at("A1"));
    EXPECT_EQ(std::make_pair('s', std::string("推荐")), back.cells.at("G1"));
    EXPECT_EQ(std::make_pair('s', std::string("我的")), back.cells.at("H1"));
    EXPECT_EQ(std::make_pair('s', std::string("下次")), back.cells.at("I1"));
    EXPECT_EQ(std::make_pair('n', std::string("0")), back.cells.at("H12"));
    // Column 1 (today) hour 10 is the eleventh line after the header.
    EXPECT_EQ(std::make_pair('s', std::string("10-11")), back.cells.at("C12"));
    EXPECT_EQ(std::make_pair('n', std::string("1")), back.cells.at("D12"));
    EXPECT_EQ(std::make_pair('n', std::string("12")), back.cells.at("E12"));
    EXPECT_EQ(std::make_pair('n', std::string("0")), back.cells.at("D13"));
    EXPECT_EQ(0u, back.cells.count("E13"));
    EXPECT_EQ('n', back.cells.at("F13").first);
    // Row 169 is the last grid line (header plus 168) and row 170 does not exist.
    EXPECT_TRUE(back.cells.count("A169"));
    EXPECT_FALSE(back.cells.count("A170"));
    EXPECT_EQ(" 1 frozen", back.pane);
}

TEST_F(XlsxExportTest, TheAnalysisBasisGoesOnASheetOfItsOwn) {
    const SlotAnalysis analysis = AnalyseSlots({}, MakeDateTime(2026, 12, 7));
    const std::string basis = "依据：连衣裙 · 0 件 · 12-07 17:40 采集 · 全网/人气";
    const fs::path file = m_dir / "grid.xlsx";
    ASSERT_TRUE(ExportGridXlsx(analysis, file, basis).ok);
    // The third argument picks the sheet by 1-based position: the grid is sheet 1 and the basis
    // sheet 2.
    const ReadBack grid = ReadWorkbook(file, m_dir, 1);
    EXPECT_TRUE(grid.cells.count("A169"));
    EXPECT_FALSE(grid.cells.count("A170"));
    const ReadBack second = ReadWorkbook(file, m_dir, 2);
    ASSERT_TRUE(second.read);
    EXPECT_EQ(std::make_pair('s', std::string("分析依据")), second.Cell("A1"));
    EXPECT_EQ(std::make_pair('s', basis), second.Cell("A2"));
    // Without a basis the workbook keeps its one sheet.
    ASSERT_TRUE(ExportGridXlsx(analysis, file).ok);
    EXPECT_FALSE(ReadWorkbook(file, m_dir, 2).read);
}

// The match ignores case and looks only at the last extension. A bare name "xlsx" without a dot
// does not count.
TEST(XlsxPath, OnlyTheXlsxExtensionCounts) {
    EXPECT_TRUE(IsXlsxPath("/a/b.XLSX"));
    EXPECT_FALSE(IsXlsxPath("/a/b.csv"));
    EXPECT_FALSE(IsXlsxPath("/a/b.xlsx.csv"));
    EXPECT_FALSE(IsXlsxPath("/a/xlsx"));
}

}  // namespace
}  // namespace dp::tests

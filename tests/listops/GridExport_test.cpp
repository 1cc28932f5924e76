// The analysis export: 168 lines against the grid, in GBK with CR LF, and
// errors reported like the item export's.
#include "listops/GridExport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "analysis/TimeText.h"
#include "text/Cp936.h"
#include "text/Number.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

AnalysisRow Row(const std::string& id, const std::string& delist, const std::string& count) {
    ItemRow cells;
    cells[kColDelist] = delist;
    cells[kColCount] = count;
    cells[kColItemId] = id;
    return AnalysisRowOf(cells);
}

// Splits on each CR LF pair and drops the separators, so "a\r\nb\r\n" moves start from 0 to 3 to 6
// and gives {"a", "b"}. Text after the last pair is not returned, and the expectation below fails
// the test instead.
std::vector<std::string> SplitCrLf(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = content.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(content.substr(start, at - start));
    EXPECT_EQ(start, content.size()) << "text after the last CR LF";
    return lines;
}

// Splits on commas without handling quotes. getline yields no field after a final comma, so one is
// added back: "a,,b," gives "a", "", "b" and then "", four fields. An empty line gives no fields.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        out.push_back(field);
    if (!line.empty() && line.back() == ',')
        out.emplace_back();
    return out;
}

TEST(GridExport, OneLinePerCellAgainstTheGrid) {
    // Tuesday 16 December 2025.
    const DateTime today = MakeDateTime(2025, 12, 16);
    // Today is the first grid column and 12-22 is the seventh. Rows 1 and 2 fall in the same hour
    // of 12-17. Row 3 has an empty count, and row 4 lands on the last day.
    const std::vector<AnalysisRow> rows = {
        Row("1", "2025-12-17 21:30:00", "120"),
        Row("2", "2025-12-17 21:05:00", "3"),
        Row("3", "2025-12-16 00:10:00", ""),
        Row("4", "2025-12-22 23:59:00", "7"),
    };
    SlotAnalysis a = AnalyseSlots(rows, today);
    // Only column index 1 (12-17), hour 21, gets an own count, which is why the "我的" field is
    // expected to be "2" there and "0" everywhere else.
    a.ownCount[1][21] = 2;
    // The export returns GBK bytes, which are converted so they can be compared with the UTF-8
    // literals in this test.
    const std::string content = GbkToUtf8(GridCsvContent(a));  // the file is GBK
    // The first LF must directly follow a CR, so a bare LF line break fails here before the lines
    // are split.
    ASSERT_EQ(content.find('\n'), content.find("\r\n") + 1);
    const std::vector<std::string> lines = SplitCrLf(content);
    // One header line plus 7 days of 24 hours.
    ASSERT_EQ(lines.size(), 169u);
    EXPECT_EQ(lines[0], "日期,星期,时段,件数,付款数/收货数,得分,推荐,我的,下次");
    EXPECT_EQ(lines[0], GridCsvHeader());
    for (int j = 1; j <= 7; ++j) {
        for (int h = 0; h < 24; ++h) {
            SCOPED_TRACE(std::to_string(j) + "," + std::to_string(h));
            const std::vector<std::string> f = Fields(lines[1 + (j - 1) * 24 + h]);
            ASSERT_EQ(f.size(), 9u);
            const SlotCell& cell = a.cells[j - 1][h];
            EXPECT_EQ(f[0], ColumnMonthDay(a, j));
            EXPECT_EQ(f[1], ColumnWeekday(a, j));
            EXPECT_EQ(f[2], std::to_string(h) + "-" + std::to_string(h + 1));
            EXPECT_EQ(f[3], std::to_string(cell.count));
            EXPECT_EQ(f[4], SumText(cell));
            // The size minus the position of the point is 5 only when exactly four digits follow
            // it, for example "0.1234" is 6 - 1. Without a point, find returns npos and the check
            // fails.
            EXPECT_EQ(f[5].size() - f[5].find('.'), 5u) << f[5];
            // A tolerance of 0.00005 is half of the fourth decimal, so any correctly rounded
            // four-decimal text passes.
            EXPECT_NEAR(TextToNumber(f[5]), a.score[j - 1][h], 0.00005);
            const int rank = PickRank(a, j, h);
            EXPECT_EQ(f[6], rank ? std::to_string(rank) : "");
            EXPECT_EQ(f[7], j == 2 && h == 21 ? "2" : "0");
            // The next-slot field is filled only for ranked cells, with the same TimeText
            // formatting used on the grid.
            EXPECT_EQ(f[8], rank ? TimeText(NextSlotStart(a, j, h), 1, 2) : "");
        }
    }
    // Spot checks of the formats.
    EXPECT_EQ(lines[1 + 24 + 21].rfind("12-17,星期三,21-22,2,123,", 0), 0u);
    // Day 1 hour 0 holds only row 3 (00:10): count 1 and sum "0", because its count cell is empty.
    // Its rank is empty and its own count 0. The trailing comma is the empty ninth field.
    EXPECT_EQ(lines[1], std::string("12-16,星期二,0-1,1,0,") + Fields(lines[1])[5] + ",,0,");
    // Hour 5 of day 1 has no item, so the count reads "0" but the sum field stays empty rather
    // than "0".
    EXPECT_EQ(Fields(lines[1 + 5])[3], "0");
    EXPECT_EQ(Fields(lines[1 + 5])[4], "");
    int ranked = 0;
    for (size_t i = 1; i < lines.size(); ++i)
        ranked += Fields(lines[i])[6].empty() ? 0 : 1;
    // Exactly three cells of the whole grid carry a recommendation rank.
    EXPECT_EQ(ranked, 3);
}

TEST(GridExport, TheBasisIsOneLineAfterTheHoursOfTheWeek) {
    const SlotAnalysis a = AnalyseSlots({}, MakeDateTime(2025, 12, 16));
    const std::string basis = "依据：连衣裙、半身裙 · 248 件 · 12-13 17:40 采集 · 全网/人气";
    const std::vector<std::string> lines = SplitCrLf(GbkToUtf8(GridCsvContent(a, basis)));
    ASSERT_EQ(lines.size(), 170u);
    EXPECT_EQ(lines[0], GridCsvHeader());
    EXPECT_EQ(lines[169], basis);
    EXPECT_EQ(lines[169].rfind("依据：", 0), 0u);
    // A line break in a keyword cannot split the line.
    const std::string broken = "依据：连衣\r\n裙 · 1 件";
    const std::vector<std::string> kept = SplitCrLf(GbkToUtf8(GridCsvContent(a, broken)));
    ASSERT_EQ(kept.size(), 170u);
    EXPECT_EQ(kept[169], "依据：连衣  裙 · 1 件");
}

TEST(GridExport, KeywordsOfTheBasisNeverReachASpreadsheetAsAFormula) {
    const SlotAnalysis a = AnalyseSlots({}, MakeDateTime(2025, 12, 16));
    struct Case {
        std::string basis;  // GBK
        std::string line;   // as written
    };
    const Case cases[] = {
        {"依据：a,=cmd|' /C calc'!A0 · 1 件", "依据：a,'=cmd|' /C calc'!A0 · 1 件"},
        {"依据：x,-1+2,@A1、y · 2 件", "依据：x,'-1+2,'@A1、y · 2 件"},
        {"依据：x,\"=1+1\" · 1 件", "依据：x,\"\"\"=1+1\"\" · 1 件\""},
        {"依据：x, =1,,", "依据：x,' =1,,"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = SplitCrLf(GbkToUtf8(GridCsvContent(a, c.basis)));
        ASSERT_EQ(lines.size(), 170u);
        EXPECT_EQ(lines[169], c.line) << c.basis;
    }
}

TEST(GridExport, WritesTheFileOrSaysWhyNot) {
    const fs::path dir = fs::temp_directory_path() / ("dp_grid_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const SlotAnalysis a = AnalyseSlots({}, MakeDateTime(2025, 12, 16));
    const fs::path file = dir / "grid.csv";
    const ExportResult ok = ExportGridCsv(a, file);
    EXPECT_TRUE(ok.ok) << ok.errorText;
    {
        // Closed before the folder goes: Windows removes no open file.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str(), GridCsvContent(a));
    }
    const ExportResult bad = ExportGridCsv(a, dir / "missing" / "grid.csv");
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.errorText.empty());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace dp::tests

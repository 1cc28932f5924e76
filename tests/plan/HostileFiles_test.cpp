// Hostile own-items files through the readers they meet: workbooks that
// name far columns, hold endless rows or unpack to far more than they
// weigh, and texts with a quote that never closes or only CR line ends.
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>

#include "plan/OwnItemImport.h"
#include "plan/Workbook.h"
#include "support/NonPlainFiles.h"
#include "support/TempFolder.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder from NewTempFolder, and TearDown removes it with everything in it,
// so files written by Text and Workbook never carry over into another test.
class HostileFiles : public ::testing::Test {
  protected:
    void SetUp() override { m_dir = NewTempFolder("dp_hostile_"); }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes the bytes in binary mode, so bare CR and CRLF line ends reach the reader unchanged.
    // The temporary ofstream is flushed and closed at the end of the statement, before the path is
    // returned.
    fs::path Text(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
        return m_dir / name;
    }
    // A workbook whose first sheet's data is `rows` (the XML inside
    // <sheetData>), with shared texts when given.
    fs::path Workbook(const std::string& name, const std::string& rows,
                      const std::string& shared = {}) const {
        const fs::path path = m_dir / name;
        // Append mode 0 creates a new archive. Only the sheet part and, when given, the
        // shared-text part are written into it.
        zipFile zip = zipOpen64(path.string().c_str(), 0);
        auto add = [&](const char* part, const std::string& xml) {
            // Deflate at best compression shrinks the repeated rows far below their unpacked size,
            // which the TooLarge case depends on.
            zipOpenNewFileInZip64(zip, part, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_BEST_COMPRESSION, 1);
            zipWriteInFileInZip(zip, xml.data(), static_cast<unsigned>(xml.size()));
            zipCloseFileInZip(zip);
        };
        add("xl/worksheets/sheet1.xml",
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<sheetData>" +
                rows + "</sheetData></worksheet>");
        // An empty `shared` writes no shared-text part at all, rather than an empty one.
        if (!shared.empty())
            add("xl/sharedStrings.xml", "<sst>" + shared + "</sst>");
        zipClose(zip, nullptr);
        return path;
    }

    fs::path m_dir;
};

// Reserves the whole size first. For example, 200000 copies of the 6-byte "<row/>" come to
// 1,200,000 bytes.
std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::string Cell(const std::string& reference, const std::string& text) {
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// The id and title header goes ahead of the hostile rows, so the rows that break a limit come
// after a valid header.
const std::string kHeader = "<row>" + Cell("A1", "商品ID") + Cell("B1", "标题") + "</row>";

TEST_F(HostileFiles, HostileWorkbooksAreRefusedNamingTheLimit) {
    // The last three cases use these small limits: 64 KiB of unpacked sheet and 100 bytes per
    // cell. The others use the default WorkbookLimits, whose expected messages name 1024 columns,
    // 200000 rows and 2000000 cells.
    WorkbookLimits small;
    small.sheetBytes = 64 << 10;
    small.cellBytes = 100;
    // XFD is far past column 1024. AMJ is exactly column 1024, so only the cell count can refuse
    // that case. The empty-rows case holds 200001 rows with the header. The unpacked case is 10000
    // rows of 26 bytes, about 260,000 bytes against 65,536. Both long-text cases hold 101 bytes
    // against 100. The shared-text cell has no r attribute, so its expected text begins after the
    // cell name.
    const struct {
        const char* name;
        fs::path path;
        WorkbookLimits limits;
        ContentFault::Kind kind;
        const char* says;
    } cases[] = {
        {"a row naming the sheet's last column",
         Workbook("columns.xlsx", kHeader + Repeat("<row>" + Cell("XFD1", "x") + "</row>", 1000)),
         {},
         ContentFault::Kind::ColumnBeyond,
         "单元格 XFD1 超出了 1024 列的上限"},
        {"a reference of many letters",
         Workbook("letters.xlsx", "<row>" + Cell("AAAAAAAAAAAAAAAAAAAA1", "x") + "</row>"),
         {},
         ContentFault::Kind::ColumnBeyond,
         "AAAAAAAAAAAAAAAA"},
        {"endless empty rows",
         Workbook("rows.xlsx", kHeader + Repeat("<row/>", 200000)),
         {},
         ContentFault::Kind::TooManyRows,
         "超过 200000 行的上限"},
        {"a far cell in each row",
         Workbook("cells.xlsx", kHeader + Repeat("<row>" + Cell("AMJ2", "x") + "</row>", 3000)),
         {},
         ContentFault::Kind::TooManyCells,
         "超过 2000000 个单元格的上限"},
        {"unpacks to more than its limit",
         Workbook("unpacks.xlsx", kHeader + Repeat("<row><c><v>1</v></c></row>", 10000)), small,
         ContentFault::Kind::TooLarge, "解压后超过 64 KiB 的上限"},
        {"one cell longer than a spreadsheet's",
         Workbook("long.xlsx", "<row>" + Cell("B7", std::string(101, 'x')) + "</row>"), small,
         ContentFault::Kind::CellTooLong, "单元格 B7 的文字超过 100 B 的上限"},
        {"a shared text longer than a spreadsheet's",
         Workbook("shared.xlsx", "<row><c t=\"s\"><v>0</v></c></row>",
                  "<si><t>" + std::string(101, 'x') + "</t></si>"),
         small, ContentFault::Kind::CellTooLong, "的文字超过 100 B 的上限"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every refusal must keep no rows at all, carry the expected fault kind and hold the
        // expected text in its message.
        const WorkbookSheet sheet = ReadFirstSheet(c.path, c.limits);
        EXPECT_FALSE(sheet.ok);
        EXPECT_TRUE(sheet.rows.empty());
        EXPECT_EQ(sheet.fault.kind, c.kind);
        EXPECT_NE(sheet.message.find(c.says), std::string::npos) << sheet.message;
    }
    // The import takes the refusal as it is: nothing taken.
    const OwnItemParse parse = ImportOwnItems(cases[0].path);
    EXPECT_FALSE(parse.ok);
    EXPECT_TRUE(parse.items.empty());
    EXPECT_EQ(parse.fault.kind, ContentFault::Kind::ColumnBeyond);
}

// Rows and columns are set exactly to what the file holds, 3 rows by 2 columns, so a limit that is
// met must not refuse.
TEST_F(HostileFiles, AWorkbookUpToItsLimitsIsRead) {
    WorkbookLimits limits;
    limits.rows = 3;
    limits.columns = 2;
    // Row 3 takes its id from shared text 0 and ends with an empty self-closing B3. The expected
    // row 3 holds a single value, so that empty trailing cell must not become a field.
    const fs::path path =
        Workbook("fits.xlsx",
                 kHeader + "<row>" + Cell("A2", "600000000001") + Cell("B2", "围巾") + "</row>" +
                     "<row><c r=\"A3\" t=\"s\"><v>0</v></c><c r=\"B3\"/></row>",
                 "<si><t>600000000002</t></si>");
    const WorkbookSheet sheet = ReadFirstSheet(path, limits);
    ASSERT_TRUE(sheet.ok) << sheet.message;
    ASSERT_EQ(sheet.rows.size(), 3u);
    EXPECT_EQ(sheet.rows[1], (std::vector<std::string>{"600000000001", "围巾"}));
    EXPECT_EQ(sheet.rows[2], std::vector<std::string>{"600000000002"});
}

TEST_F(HostileFiles, FilesThatAreNoFilesAreRefusedAtOnce) {
    // NoPlainFiles makes entries named items.xlsx that are not regular files. Each must be refused
    // with the not-a-regular-file message.
    for (const fs::path& path : NoPlainFiles(m_dir, "items.xlsx")) {
        SCOPED_TRACE(path);
        const OwnItemParse parse = ImportOwnItems(path);
        EXPECT_FALSE(parse.ok);
        EXPECT_NE(parse.message.find("不是普通文件"), std::string::npos) << parse.message;
    }
}

TEST_F(HostileFiles, BrokenTextsAreNamedNotSwallowed) {
    const std::string header =
        "序号,页数,标题,促销价,付款数/收货数,卖家账号,下架时间,商品网址,商品ID";
    // Builds one item-export line with nine fields in the header's order. The id is 600000000000 +
    // n and appears both at the end of the address and in the id column; for n = 3 that is
    // 600000000003.
    auto row = [](int n, const std::string& title) {
        const std::string id = std::to_string(600000000000 + n);
        return std::to_string(n) + ",1," + title + ",1.00,2,s,,http://i/" + id + "," + id;
    };
    const struct {
        const char* name;
        std::string utf8;
        int items;         // -1: refused
        const char* says;  // the refusal, when refused
    } cases[] = {
        {"a stray quote opens a title in the item export",
         header + "\r\n" + row(1, "a") + "\r\n" + row(2, "b") + "\r\n" + row(3, "\"c") + "\r\n" +
             row(4, "d") + "\r\n",
         -1, "第4行：引号没有配对"},
        {"a stray quote in the plan's table",
         "商品ID,标题\r\n600000000001,a\r\n600000000002,\"b\r\n600000000003,c\r\n", -1,
         "第3行：引号没有配对"},
        {"CR-only item export",
         header + "\r" + row(1, "a") + "\r" + row(2, "b") + "\r" + row(3, "c") + "\r" +
             row(4, "d") + "\r" + row(5, "e") + "\r",
         5, nullptr},
        {"CR-only plan table", "商品ID,标题\r600000000001,a\r600000000002,b\r600000000003,c\r", 3,
         nullptr},
        {"CR-only list with titles",
         "600000000001  围巾\r600000000002  连衣裙\r600000000003  半身裙\r600000000004  外套\r"
         "600000000005  衬衫",
         5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rewrites the same items.csv, so only the content differs from case to case.
        const OwnItemParse parse = ImportOwnItems(Text("items.csv", c.utf8));
        if (c.items < 0) {
            EXPECT_FALSE(parse.ok);
            EXPECT_TRUE(parse.items.empty());
            EXPECT_EQ(parse.message, c.says);
            EXPECT_EQ(parse.fault.kind, ContentFault::Kind::UnbalancedQuote);
        } else {
            ASSERT_TRUE(parse.ok) << parse.message;
            EXPECT_EQ(static_cast<int>(parse.items.size()), c.items);
            EXPECT_TRUE(parse.ignoredLines.empty());
        }
    }
}

TEST_F(HostileFiles, ATextFileOverItsLimitIsRefusedNamingIt) {
    // One line of ids that never ends, one byte over the limit.
    const fs::path path = Text("big.txt", "600000000001 ");
    // resize_file pads the 13 written bytes with zero bytes, so the file is exactly one byte over
    // the limit without building its content in memory.
    fs::resize_file(path, kMaxOwnItemFileBytes + 1);
    const OwnItemParse parse = ImportOwnItems(path);
    EXPECT_FALSE(parse.ok);
    EXPECT_EQ(parse.refusal, OwnItemRefusal::TooLarge);
    // The refusal must name the 64 MiB limit as well as carry the TooLarge refusal kind.
    EXPECT_NE(parse.message.find("超过 64 MiB 的上限"), std::string::npos);
}

}  // namespace
}  // namespace dp::tests

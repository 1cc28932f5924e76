/*
 * Checks the CSV export of the item table. CsvLine and CsvField turn one ItemRow into
 * comma-separated text. They quote a cell that holds a comma, a quote or a line break, and put an
 * apostrophe before text a spreadsheet would run as a formula. CsvContent and ExportCsv write a
 * header and the rows as GBK bytes. Each fixture test gets its own folder under the temp
 * directory, and ReadAll returns a written file byte for byte for comparison.
 */
#include "listops/CsvExport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "text/Cp936.h"
#include "text/SystemErrorText.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// The header exactly as the written file must hold it, already in GBK. The empty-table test checks
// both the file and Utf8ToGbkText(CsvHeader()) against these bytes, so any change to the header
// text has to change them too.
const char kHeaderGbk[] =
    "\xD0\xF2\xBA\xC5,\xD2\xB3\xCA\xFD,\xB1\xEA\xCC\xE2,\xB4\xD9\xCF\xFA\xBC\xDB,"
    "\xB8\xB6\xBF\xEE\xCA\xFD/\xCA\xD5\xBB\xF5\xCA\xFD,\xC2\xF4\xBC\xD2\xD5\xCB\xBA\xC5,"
    "\xCF\xC2\xBC\xDC\xCA\xB1\xBC\xE4,\xC9\xCC\xC6\xB7\xCD\xF8\xD6\xB7,\xC9\xCC\xC6\xB7ID";

// Fixed values in every column but the title, so a case only changes the third field. The
// delisting time is empty, which is where the ",," in every expected line comes from.
ItemRow Row(const std::string& title) {
    return {"1", "1", title, "39.00", "12", "seller", "", "http://item/1?id=101", "101"};
}

class CsvExportTest : public testing::Test {
  protected:
    void SetUp() override {
        // Joining the process id and the test name keeps parallel test processes, and the tests of
        // one run, out of each other's folders.
        m_dir = fs::temp_directory_path() /
                ("dp_csv_" + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a crashed earlier run with the same pid and test name may have left behind.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void Fill(ItemTable& table, const std::vector<ItemRow>& rows) {
        // Every row carries a keyword, which the export leaves out.
        RowOrigin origin;
        origin.keyword = "关键词在表里";
        origin.press = 1;
        // Returns one id per appended row, in order, so ids[i] belongs to rows[i]. Every column
        // below kItemColumnCount is then set through that id.
        const std::vector<RowId> ids = table.AppendEmptyRows(static_cast<int>(rows.size()), origin);
        for (size_t i = 0; i < rows.size(); ++i) {
            for (int k = 0; k < kItemColumnCount; ++k)
                table.SetCellById(ids[i], k, rows[i][k]);
        }
    }

    fs::path m_dir;
};

// Only a comma, a double quote, CR or LF forces quotes. Inner quotes are doubled, so say "hi"
// becomes "say ""hi""" once the outer pair is added. Apostrophes and semicolons stay bare.
TEST(CsvLine, QuotesOnlyCellsThatWouldBreakTheirField) {
    struct Case {
        std::string title;
        std::string field;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"'single' ;semi", "'single' ;semi"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CsvLine(Row(c.title)),
                  "1,1," + c.field + ",39.00,12,seller,,http://item/1?id=101,101")
            << c.title;
    }
}

// A lead of =, +, -, @, tab, CR, space or the full-width equals sign gets an apostrophe. When the
// cell is also quoted, for a comma or CR, the apostrophe goes inside the quotes. A leading quote,
// an = further in, or a bare -5 leave the text unchanged.
TEST(CsvLine, TextsASpreadsheetWouldRunGetAnApostropheInsideTheirField) {
    struct Case {
        std::string title;
        std::string field;
    };
    const Case cases[] = {
        {"=1+1", "'=1+1"},
        {"+1+1", "'+1+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(1,2)", "\"'@SUM(1,2)\""},  // quoted for its comma, the apostrophe inside
        {"\t=1", "'\t=1"},
        {"\r=1", "\"'\r=1\""},
        {" =1", "' =1"},
        {"＝1", "'" + std::string("＝1")},
        {"-50%大促", "'" + std::string("-50%大促")},
        {"\"=1\"", "\"\"\"=1\"\"\""},  // begins with a quote, not a sign
        {"a=1", "a=1"},
        {"-5", "-5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CsvLine(Row(c.title)),
                  "1,1," + c.field + ",39.00,12,seller,,http://item/1?id=101,101")
            << c.title;
        // CsvField alone must give exactly the field that CsvLine places in the line.
        EXPECT_EQ(CsvField(c.title), c.field);
    }
    // Every column gets the same care; numbers, times, ids and addresses of
    // the tool's own making stay as they are.
    const ItemRow hostile = {"3", "1", "t", "=1", "-1", "@s", "-", "=HYPERLINK(\"x\")", "7"};
    // Here the price, seller, delisting-time and address columns get the apostrophe, while -1 in
    // the fifth column stays bare like -5 above.
    EXPECT_EQ(CsvLine(hostile), "3,1,t,'=1,-1,'@s,'-,\"'=HYPERLINK(\"\"x\"\")\",7");
    const ItemRow plain = {"12",
                           "1",
                           "t",
                           "-0.50",
                           "0",
                           "s",
                           "2026年12月7日10时30分",
                           "//item.taobao.com/item.htm?id=7",
                           "7"};
    EXPECT_EQ(CsvLine(plain), "12,1,t,-0.50,0,s," + std::string("2026年12月7日10时30分") +
                                  ",//item.taobao.com/item.htm?id=7,7");
}

TEST(CsvLine, ChineseTextIsWrittenAsItsGbkBytes) {
    const ItemRow row = {"", "", "女装连衣裙", "", "", "旗舰店", "", "", ""};
    const std::string content = CsvContent({row});
    EXPECT_EQ(content.substr(content.find("\r\n") + 2),
              ",,\xC5\xAE\xD7\xB0\xC1\xAC\xD2\xC2\xC8\xB9,,,\xC6\xEC\xBD\xA2\xB5\xEA,,,\r\n");
}

TEST_F(CsvExportTest, EmptyTableGivesTheHeaderAloneWithoutLineBreak) {
    ItemTable table;
    const fs::path path = m_dir / "empty.csv";
    const ExportResult result = ExportCsv(table, path);
    ASSERT_TRUE(result.ok) << result.errorText;
    // With no rows there is no line break after the header. When rows follow, the header and each
    // row end in CRLF.
    EXPECT_EQ(ReadAll(path), kHeaderGbk);
    EXPECT_EQ(Utf8ToGbkText(CsvHeader()), kHeaderGbk);
}

TEST_F(CsvExportTest, RowsFollowTheHeaderEachEndedByCrLf) {
    ItemTable table;
    Fill(table, {Row("a")});
    const fs::path path = m_dir / "one.csv";
    ASSERT_TRUE(ExportCsv(table, path).ok);
    const std::string line = "1,1,a,39.00,12,seller,,http://item/1?id=101,101";
    EXPECT_EQ(ReadAll(path), std::string(kHeaderGbk) + "\r\n" + line + "\r\n");

    // Exporting again replaces the whole content, also when it is shorter.
    Fill(table, {Row("b")});
    ASSERT_TRUE(ExportCsv(table, path).ok);
    // Fill appended b after a, so the file was last written with two rows. Now it is written with
    // none, and reading back only the header shows the old, longer content is cut away rather than
    // overwritten in place.
    table.DeleteAllRows();
    ASSERT_TRUE(ExportCsv(table, path).ok);
    EXPECT_EQ(ReadAll(path), kHeaderGbk);
}

TEST_F(CsvExportTest, ACsvReaderSeesATitleWithCommaAndQuotesAsOneField) {
#ifdef _WIN32
    // The test uses popen and a python3 found on the shell path.
    GTEST_SKIP() << "reads the file back through the build machine's python3";
#endif
    ItemTable table;
    const std::string title = "连衣裙,夏季 \"新款\"\r\n第二行";
    Fill(table, {Row(title), Row("普通标题")});
    const fs::path path = m_dir / "quoted.csv";
    ASSERT_TRUE(ExportCsv(table, path).ok);

    // Python's csv module reads the file as GBK and prints, per record, the
    // field count and the title as UTF-8 hex.
    const std::string command =
        "python3 -c \"import csv,sys\n"
        "with open(sys.argv[1], encoding='gbk', newline='') as f:\n"
        "    for r in csv.reader(f): print(len(r), r[2].encode('utf-8').hex())\" '" +
        path.string() + "'";
    // The shell runs the command; the path sits in single quotes so spaces in the temp folder
    // survive.
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    // A nonzero exit, such as python3 missing or a GBK decode error, fails the test and shows what
    // was printed.
    ASSERT_EQ(::pclose(pipe), 0) << output;

    auto hex = [](const std::string& bytes) {
        std::string out;
        char two[3];
        for (unsigned char c : bytes) {
            std::snprintf(two, sizeof two, "%02x", c);
            out += two;
        }
        return out;
    };
    // Three records of 9 fields each: the header's third field, then the title with its comma,
    // quotes and CRLF whole, then the plain title.
    EXPECT_EQ(output, "9 " + hex("标题") + "\n9 " + hex(title) + "\n9 " + hex("普通标题") + "\n");
}

TEST_F(CsvExportTest, AFileThatCannotBeWrittenIsReportedWithTheReason) {
    ItemTable table;
    Fill(table, {Row("a")});
    // The parent folder does not exist, so opening fails with ENOENT. That reason is reported
    // through SystemErrorText, which gives the fixed Chinese text checked next.
    const ExportResult missingFolder = ExportCsv(table, m_dir / "no-such-folder" / "x.csv");
    EXPECT_FALSE(missingFolder.ok);
    // In the seller's words, not the C library's.
    EXPECT_EQ(missingFolder.errorText, SystemErrorText(ENOENT));
    EXPECT_EQ(missingFolder.errorText, "没有这个文件或文件夹");

    // Writing to the folder's own path fails with EISDIR.
    const ExportResult aFolder = ExportCsv(table, m_dir);
    EXPECT_FALSE(aFolder.ok);
    EXPECT_EQ(aFolder.errorText, SystemErrorText(EISDIR));
}

}  // namespace
}  // namespace dp::tests

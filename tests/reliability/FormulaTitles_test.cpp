// Titles and sellers that other sellers begin with a formula's sign: the
// table keeps them as captured, the item export writes them as text a
// spreadsheet does not run, and the import gives the table back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "listops/CsvExport.h"
#include "listops/CsvImport.h"
#include "listops/XlsxExport.h"
#include "reliability/GroundTruth.h"
#include "support/SimSession.h"
#include "support/WorkbookReader.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// The records of a CSV file as a spreadsheet program splits them (RFC 4180).
std::vector<std::vector<std::string>> SpreadsheetRecords(const std::string& bytes) {
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        std::string& field = records.back().back();
        if (quoted) {
            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            records.emplace_back(1);
            ++i;
        } else {
            field += c;
        }
    }
    if (records.back() == std::vector<std::string>(1))
        records.pop_back();
    return records;
}

// What a spreadsheet takes for a formula: a sign first, also after blanks,
// also in its full-width form.
bool LooksLikeAFormula(const std::string& field) {
    const size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    const std::string rest = field.substr(first);
    for (const char* sign :
         {"=", "+", "-", "@", "\t", "\r", "\xA3\xBD", "\xA3\xAB", "\xA3\xAD", "\xA3\xC0"}) {
        if (rest.starts_with(sign))
            return true;
    }
    return false;
}

TEST(FormulaTitles, ExportedAsTextToCsvAndWorkbookAndImportedBackUnchanged) {
    const std::vector<std::string> leads = {
        "=cmd|' /C calc'!A0 ",
        "+1+1 ",
        "-2+3 ",
        "@SUM(1,2) ",
        "=1+1 ",
        "\t=1 ",
        "\r=1 ",
        " =1 ",
        "＝1 ",
        "-50%大促 ",
    };
    SimSession s;
    s.sim.SetLeadingTexts(leads);
    s.window->SetKeyword("连衣裙");
    s.window->SetChoices(1, 1, 1);
    s.Press();
    ASSERT_TRUE(s.WaitForCompletion());

    // The table keeps what the marketplace wrote.
    const std::vector<ItemRow> rows = s.table.Snapshot();
    ASSERT_GE(rows.size(), leads.size());
    for (size_t i = 0; i < leads.size(); ++i) {
        EXPECT_TRUE(rows[i][kColTitle].starts_with(leads[i])) << i;
        EXPECT_TRUE(rows[i][kColSeller].starts_with(leads[i])) << i;
        EXPECT_FALSE(rows[i][kColDelist].empty()) << i;
        EXPECT_TRUE(RowAgrees(rows[i], s.sim));
    }

    const fs::path dir = fs::temp_directory_path() / ("dp-formula-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path csv = dir / "items.csv";
    ASSERT_TRUE(ExportCsv(s.table, csv).ok);
    std::ifstream in(csv, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};

    // As a spreadsheet splits the file: the header and one record per row,
    // no field it would run, the signed texts behind an apostrophe.
    const auto records = SpreadsheetRecords(GbkToUtf8(bytes));  // the file is GBK
    ASSERT_EQ(records.size(), rows.size() + 1);
    for (size_t r = 1; r < records.size(); ++r) {
        ASSERT_EQ(records[r].size(), static_cast<size_t>(kItemColumnCount)) << r;
        for (const std::string& field : records[r])
            EXPECT_FALSE(LooksLikeAFormula(field)) << r << ": " << field;
    }
    for (size_t i = 0; i < leads.size(); ++i) {
        EXPECT_EQ(records[i + 1][kColTitle], "'" + rows[i][kColTitle]);
        EXPECT_EQ(records[i + 1][kColSeller], "'" + rows[i][kColSeller]);
        // Numbers, times, addresses and ids stay exactly as the table has them.
        for (int c :
             {kColNumber, kColPage, kColPrice, kColCount, kColDelist, kColAddress, kColItemId})
            EXPECT_EQ(records[i + 1][c], rows[i][c]);
    }

    const ImportResult back = ImportItemCsv(csv);
    ASSERT_TRUE(back.ok) << back.message;
    ASSERT_EQ(back.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(back.rows[i].cells, rows[i]) << i;

    // The workbook holds the captured texts as strings and no formula.
    const fs::path xlsx = dir / "items.xlsx";
    ASSERT_TRUE(ExportItemsXlsx(s.table, xlsx).ok);
    const WorkbookReadBack book = ReadWorkbook(xlsx, dir);
    ASSERT_TRUE(book.read) << "python3 could not read the workbook";
    EXPECT_EQ(book.formulas, 0);
    for (size_t i = 0; i < leads.size(); ++i) {
        const std::string r = std::to_string(i + 2);
        EXPECT_EQ(book.Cell("C" + r), std::make_pair('s', ShownControls(rows[i][kColTitle])));
        EXPECT_EQ(book.Cell("F" + r), std::make_pair('s', ShownControls(rows[i][kColSeller])));
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace dp::tests

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "listops/CsvExport.h"
#include "listops/XlsxExport.h"
#include "support/TempFolder.h"
#include "text/Cp936.h"
#include "text/PathText.h"

namespace dp::tests {
namespace {

// Exports into a Chinese folder under a Chinese keyword's name: the file is
// there under that name, whole (UTF-16 names on Windows, UTF-8 bytes here).
TEST(ExportPaths, AChineseFolderAndFileNameHoldTheExport) {
    const std::filesystem::path root = NewTempFolder("dp_unicode_");
    const std::filesystem::path folder = root / PathFromUtf8("卖家 导出");
    std::filesystem::create_directories(folder);
    const std::filesystem::path csv = folder / PathFromUtf8("连衣裙-items.csv");
    const std::string content = CsvContent({});
    ASSERT_TRUE(WriteWholeFile(csv, content).ok);
    {
        // Closed before the folder goes: Windows removes no open file.
        std::ifstream in(csv, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    }

    XlsxSheet sheet;
    sheet.name = "连衣裙";
    const std::filesystem::path xlsx = folder / PathFromUtf8("连衣裙.xlsx");
    const ExportResult written = WriteXlsx(sheet, xlsx);
    EXPECT_TRUE(written.ok) << written.errorText;
    EXPECT_GT(std::filesystem::file_size(xlsx), 0u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(Utf8FromPath(entry.path().filename()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"连衣裙-items.csv", "连衣裙.xlsx"}));
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace dp::tests

// Importing the seller's own items from a file in the window: the file is
// read off the UI thread, the page says it is reading, and a workbook that
// breaks a limit changes nothing and names its cell.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "WindowFixture.h"
#include "app/OwnItemsPage.h"
#include "listops/CsvExport.h"
#include "listops/XlsxExport.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

class OwnItemsImportTest : public WindowFixture {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("dp_ownimport_app_" + std::to_string(ProcessId()));
        fs::create_directories(folder);
        MakeWindow();
        page = window->findChild<app::OwnItemsPage*>();
        button = Find<QPushButton>("按钮导入我的宝贝");
        status = Find<QLabel>("我的宝贝状态");
        list = Find<QPlainTextEdit>("我的宝贝列表");
    }
    void TearDown() override {
        WindowFixture::TearDown();
        fs::remove_all(folder);
    }
    // Imports the file and waits until it is read; the page says it is
    // reading and its button waits until then.
    void Import(const fs::path& file) {
        dialogs->SetNextOpenFileName(QString::fromStdString(file.string()));
        page->ImportFile();
        EXPECT_TRUE(status->text().startsWith(U("正在读取")));
        EXPECT_FALSE(button->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 10000));
    }

    fs::path folder;
    app::OwnItemsPage* page = nullptr;
    QPushButton* button = nullptr;
    QLabel* status = nullptr;
    QPlainTextEdit* list = nullptr;
};

TEST_F(OwnItemsImportTest, AWorkbookBeyondItsColumnsChangesNothing) {
    list->setPlainText(U("600000000009"));
    XlsxSheet sheet;
    sheet.name = "items";
    sheet.header.assign(1025, "x");
    sheet.header[0] = "商品ID";
    const fs::path file = folder / "wide.xlsx";
    ASSERT_TRUE(WriteXlsx(sheet, file).ok);
    Import(file);
    ASSERT_FALSE(dialogs->messages.isEmpty());
    EXPECT_TRUE(dialogs->messages.back().text.contains(U("单元格 AMK1 超出了 1024 列的上限")))
        << dialogs->messages.back().text.toStdString();
    EXPECT_EQ(list->toPlainText(), U("600000000009"));
}

TEST_F(OwnItemsImportTest, AGoodFileFillsTheList) {
    ItemRow row;
    row[kColItemId] = "600000000001";
    row[kColTitle] = "围巾";
    const fs::path file = folder / "items.csv";
    ASSERT_TRUE(WriteWholeFile(file, CsvContent({row})).ok);
    Import(file);
    ASSERT_EQ(page->Items().size(), 1u);
    EXPECT_EQ(page->Items()[0].itemId, "600000000001");
    EXPECT_EQ(page->Items()[0].title, "围巾");
    EXPECT_TRUE(status->text().startsWith(U("从文件导入：读到1件宝贝")))
        << status->text().toStdString();
}

}  // namespace
}  // namespace dp::tests

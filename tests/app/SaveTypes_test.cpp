// Save dialogs write the type the seller chose: a name typed without one of
// the offered suffixes gets the chosen type's, and the calendar is only ever
// an iCalendar file.
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "WindowFixture.h"
#include "app/Dialogs.h"
#include "app/FolderMemory.h"
#include "app/HistoryPage.h"
#include "app/OwnItemsPage.h"
#include "app/QtPath.h"
#include "app/SettingsFile.h"
#include "support/TestClock.h"
#include "text/Clock.h"

namespace dp::tests {
namespace {

TEST(SaveTypes, TheChosenTypeDecidesTheSuffix) {
    const app::SaveFileRequest plan{
        U("EXCEL文件（*.csv）;;EXCEL工作簿（*.xlsx）"), QStringLiteral("csv"), {}};
    const app::SaveFileRequest calendar{U("日历文件（*.ics）"), QStringLiteral("ics"), {}};
    const app::SaveFileRequest items{U("EXCEL文件（*.csv）"), QStringLiteral("csv"), {}};
    const app::SaveFileRequest analysis{
        U("EXCEL文件（*.csv）;;EXCEL工作簿（*.xlsx）;;PNG图片（*.png）"),
        QStringLiteral("csv"),
        {}};
    const struct {
        const app::SaveFileRequest* request;
        const char* typed;
        int chosen;
        const char* written;
    } cases[] = {
        {&plan, "/d/plan", 1, "/d/plan.xlsx"},
        {&plan, "/d/plan", 0, "/d/plan.csv"},
        {&plan, "/d/plan.xlsx", 0, "/d/plan.xlsx"},
        {&plan, "/d/plan.XLSX", 0, "/d/plan.XLSX"},
        {&plan, "/d/plan.txt", 1, "/d/plan.txt.xlsx"},
        {&calendar, "/d/cal2.xlsx", 0, "/d/cal2.xlsx.ics"},
        {&calendar, "/d/cal", -1, "/d/cal.ics"},
        {&items, "/d/items", 1, "/d/items.xlsx"},
        {&analysis, "/d/grid", 2, "/d/grid.png"},
        // What the seller typed decides: Windows' own dialog adds the chosen
        // type's suffix behind a typed one it does not know.
        {&plan, "/d/连衣裙.xlsx.csv", 0, "/d/连衣裙.xlsx"},
        {&items, "/d/连衣裙.xlsx.csv", 0, "/d/连衣裙.xlsx"},
        {&plan, "/d/连衣裙.csv.xlsx", 1, "/d/连衣裙.csv"},
        {&analysis, "/d/grid.png.csv", 0, "/d/grid.png"},
        {&plan, "/d/a.csv.csv", 0, "/d/a.csv.csv"},
        {&plan, "/d/.xlsx.csv", 0, "/d/.xlsx.csv"},
        {&calendar, "/d/cal2.xlsx.ics", 0, "/d/cal2.xlsx.ics"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(app::PathOfType(U(c.typed), app::SaveTypes(*c.request), c.chosen,
                                  c.request->defaultSuffix),
                  U(c.written));
    }
    EXPECT_EQ(app::SaveTypes(calendar).size(), 1);
    EXPECT_EQ(app::SaveTypes(items).size(), 2);
}

// A dialog opened with no folder starts in the seller's documents, not in the
// working folder (the program's own folder when started from the Start menu).
TEST(SaveDialogStart, ANameWithoutAFolderGoesInTheDocuments) {
    const QString documents = QDir(QDir::tempPath()).filePath(U("文档"));
    const QString elsewhere = QDir(QDir::tempPath()).filePath(U("桌面/连衣裙-plan.csv"));
    const struct {
        QString start;
        QString expected;
    } cases[] = {{QString(), documents + QLatin1Char('/')},
                 {U("连衣裙-plan.csv"), documents + U("/连衣裙-plan.csv")},
                 {elsewhere, elsewhere}};
    for (const auto& c : cases)
        EXPECT_EQ(app::StartInFolder(c.start, documents), c.expected) << c.start.toStdString();
    EXPECT_TRUE(QDir(app::DocumentsFolder()).exists());
}

class CalendarDialogTest : public WindowFixture {
  protected:
    TestClock clock{TestClock::Mode::Manual,
                    SystemTime(std::chrono::seconds(
                        UnixSecondsFromMarketTime(MakeDateTime(2026, 12, 13, 10, 0, 0))))};
};

TEST_F(CalendarDialogTest, ANameOfAnotherTypeGetsIcs) {
    MakeWindow();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dp_calendar_" + std::to_string(ProcessId()));
    std::filesystem::create_directories(dir);
    auto* page = window->findChild<app::OwnItemsPage*>();
    Find<QTabWidget>("高级选择夹1")->setCurrentWidget(page);
    Find<QPlainTextEdit>("我的宝贝列表")->setPlainText(U("620000000001\n"));
    QTest::mouseClick(Find<QPushButton>("按钮生成计划"), Qt::LeftButton);
    dialogs->SetNextFileName(QString::fromStdString((dir / "cal2.xlsx").string()));
    QTest::mouseClick(Find<QPushButton>("按钮导出日历"), Qt::LeftButton);
    ASSERT_TRUE(FileWorkDone());
    ASSERT_EQ(dialogs->saveRequests.size(), 1);
    EXPECT_EQ(dialogs->saveRequests[0].filter, U("日历文件（*.ics）"));
    QFile written(QString::fromStdString((dir / "cal2.xlsx.ics").string()));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("BEGIN:VCALENDAR"));
    // Windows removes no file that is still open.
    written.close();
    EXPECT_FALSE(std::filesystem::exists(dir / "cal2.xlsx"));
    std::filesystem::remove_all(dir);
}

// A name typed with ".xlsx" is a workbook whichever type the list shows; the
// dialog was asked with the CSV type first.
TEST_F(CalendarDialogTest, ANameTypedWithXlsxIsAWorkbook) {
    MakeWindow();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dp_typed_" + std::to_string(ProcessId()));
    std::filesystem::create_directories(dir);
    auto* page = window->findChild<app::OwnItemsPage*>();
    Find<QTabWidget>("高级选择夹1")->setCurrentWidget(page);
    Find<QPlainTextEdit>("我的宝贝列表")->setPlainText(U("620000000001\n"));
    QTest::mouseClick(Find<QPushButton>("按钮生成计划"), Qt::LeftButton);
    dialogs->SetNextFileName(QString::fromStdString((dir / "连衣裙.xlsx").string()));
    QTest::mouseClick(Find<QPushButton>("按钮导出计划"), Qt::LeftButton);
    ASSERT_TRUE(FileWorkDone());
    ASSERT_EQ(dialogs->saveRequests.size(), 1);
    EXPECT_EQ(dialogs->saveRequests[0].defaultSuffix, QStringLiteral("csv"));
    QFile written(QString::fromStdString((dir / "连衣裙.xlsx").string()));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.read(2), QByteArray("PK"));  // a workbook, not text
    written.close();
    EXPECT_FALSE(std::filesystem::exists(dir / "连衣裙.xlsx.csv"));
    std::filesystem::remove_all(dir);
}

// Each kind of dialog opens in the folder last used for its kind, kept in the
// settings file for the next run; the first time, and once that folder has
// gone, in the documents.
class FolderMemoryTest : public WindowFixture {
  protected:
    void SetUp() override {
        app::OpenSettings().remove(QStringLiteral("folders"));
        root = QDir(QDir::tempPath()).filePath(U("dp_folders_%1").arg(ProcessId()));
        QDir(root).removeRecursively();
        QDir().mkpath(root + U("/店铺数据"));
        QDir().mkpath(root + U("/导入"));
    }
    void TearDown() override {
        WindowFixture::TearDown();
        QDir(root).removeRecursively();
        app::OpenSettings().remove(QStringLiteral("folders"));
    }
    QString root;
};

TEST_F(FolderMemoryTest, EachKindOpensWhereItWasLastUsed) {
    const QString documents = app::DocumentsFolder();
    EXPECT_EQ(app::DialogStart(QString(), app::FolderKind::Exports), documents + U("/"));
    EXPECT_EQ(app::DialogStart(U("连衣裙-plan.csv"), app::FolderKind::Exports),
              QDir(documents).filePath(U("连衣裙-plan.csv")));

    MakeWindow();
    // An export from page 1 into 店铺数据.
    const QString shop = root + U("/店铺数据");
    dialogs->SetNextFileName(shop + U("/items.csv"));
    QTest::mouseClick(Find<QPushButton>("按钮导出"), Qt::LeftButton);
    ASSERT_TRUE(FileWorkDone());
    ASSERT_EQ(dialogs->saveRequests.size(), 1);
    EXPECT_EQ(dialogs->saveRequests[0].kind, app::FolderKind::Exports);
    EXPECT_EQ(app::RememberedFolder(app::FolderKind::Exports), QDir::toNativeSeparators(shop));
    // Kept in the one settings file.
    EXPECT_EQ(app::OpenSettings().value(QStringLiteral("folders/exports")).toString(),
              QDir::toNativeSeparators(shop));
    // An export of another page, even in the next run, starts there with
    // its suggested name; imports and calendars keep their own.
    EXPECT_EQ(QDir::fromNativeSeparators(
                  app::DialogStart(U("连衣裙-plan.csv"), app::FolderKind::Exports)),
              shop + U("/连衣裙-plan.csv"));
    EXPECT_EQ(app::DialogStart(QString(), app::FolderKind::Imports), documents + U("/"));
    EXPECT_EQ(app::DialogStart(QString(), app::FolderKind::Calendar), documents + U("/"));
    // A path chosen in this run goes first.
    EXPECT_EQ(app::DialogStart(U("/elsewhere/x.csv"), app::FolderKind::Exports),
              U("/elsewhere/x.csv"));

    // An import through the history page remembers its folder for imports.
    const QString imports = root + U("/导入");
    const std::filesystem::path dataDir = app::ToPath(root + U("/data"));
    window->OpenHistory(dataDir);
    ASSERT_TRUE(FileWorkDone());
    QFile::copy(shop + U("/items.csv"), imports + U("/items.csv"));
    dialogs->SetNextOpenFileName(imports + U("/items.csv"));
    window->findChild<app::HistoryPage*>()->ImportFile();
    ASSERT_TRUE(FileWorkDone());
    ASSERT_EQ(dialogs->openRequests.size(), 1);
    EXPECT_EQ(dialogs->openRequests[0].kind, app::FolderKind::Imports);
    EXPECT_EQ(app::RememberedFolder(app::FolderKind::Imports), QDir::toNativeSeparators(imports));
    EXPECT_EQ(app::RememberedFolder(app::FolderKind::Exports), QDir::toNativeSeparators(shop));
    CloseWindow();

    // A folder since removed is forgotten: the documents again.
    QDir(shop).removeRecursively();
    EXPECT_TRUE(app::RememberedFolder(app::FolderKind::Exports).isEmpty());
    EXPECT_EQ(app::DialogStart(QString(), app::FolderKind::Exports), documents + U("/"));
}

}  // namespace
}  // namespace dp::tests

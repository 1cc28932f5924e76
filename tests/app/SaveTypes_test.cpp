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
#include "app/OwnItemsPage.h"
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

}  // namespace
}  // namespace dp::tests

// The row at the window's foot shares its width by what its cells show: a
// long line of the own items' lookups is read whole when the window is
// maximised, while the outcome beside it keeps the rest.
#include <QTest>

#include "Screenshots.h"
#include "WindowFixture.h"
#include "app/OutcomeLine.h"
#include "app/ProgressPanel.h"
#include "app/WindowStatusBar.h"

namespace dp::tests {
namespace {

TEST(FootRow, CellsGetWhatTheyShowAndTheLastTheRest) {
    const struct {
        const char* name;
        int room;
        std::vector<app::FootCell> cells;
        std::vector<int> widths;
    } cases[] = {
        {"room for both", 1000, {{420, 160}, {300, 160}}, {420, 572}},
        {"a long left text", 1900, {{900, 160}, {300, 160}}, {900, 992}},
        {"too narrow: shared by want", 855, {{700, 160}, {700, 160}}, {423, 424}},
        {"a short want keeps its least", 400, {{50, 160}, {500, 160}}, {160, 232}},
        {"one more cell", 1000, {{420, 160}, {300, 160}, {120, 80}}, {420, 300, 264}},
        {"narrower than the leasts", 100, {{420, 160}, {300, 160}}, {160, 160}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::ShareFootRow(c.room, 8, c.cells), c.widths);
    }
}

class FootRowWindowTest : public WindowFixture {};

TEST_F(FootRowWindowTest, MaximisedTheLookupsEndIsReadWhole) {
    MakeWindow();
    auto* progress = Find<app::ProgressPanel>("进度");
    ASSERT_NE(progress, nullptr);
    const QString ended =
        U("我的宝贝：查询结束：128件宝贝中120件有下架时间。这次查询了没有下架时间或"
          "下架时间已过期的36件。");
    progress->ShowSideWork(ended, U("查询结束：128件中120件"), false);
    window->Outcome()->Show(U("已导出 136 行到 连衣裙.csv"));
    for (const QSize size : {QSize(867, 503), QSize(1920, 1080)}) {
        window->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }));
        QCoreApplication::processEvents();
        const QRect left = progress->geometry();
        const QRect right = window->Outcome()->geometry();
        EXPECT_LT(left.right(), right.left());
        EXPECT_LE(right.right(), window->width());
        if (size.width() > 1000) {
            EXPECT_GE(left.width(), progress->fontMetrics().horizontalAdvance(ended));
            EXPECT_TRUE(window->Outcome()->TextFits());
        } else {
            EXPECT_GE(left.width(), 160);
            EXPECT_GE(right.width(), 160);
        }
        EXPECT_TRUE(window->grab().save(ScreenshotPath(
            size.width() > 1000 ? "foot-row-1920x1080.png" : "foot-row-867x503.png")));
    }
    // A later, shorter line gives the room back to the outcome.
    progress->ShowSideWork(U("我的宝贝：查询 3/5"), U("3/5"), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(progress->width(), 420);
}

}  // namespace
}  // namespace dp::tests

// The list on the tab of the seller's own items is read as it is pasted:
// the lines it leaves out, and short links, are named at once.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "WindowFixture.h"
#include "app/OwnItemsPage.h"

namespace dp::tests {
namespace {

class OwnItemsPasteTest : public WindowFixture {};

TEST_F(OwnItemsPasteTest, IgnoredLinesAreNamedAsPasted) {
    MakeWindow();
    auto* page = window->findChild<app::OwnItemsPage*>();
    Find<QTabWidget>("高级选择夹1")->setCurrentWidget(page);
    auto* status = Find<QLabel>("我的宝贝状态");
    Find<QPlainTextEdit>("我的宝贝列表")
        ->setPlainText(U("https://a.m.taobao.com/i620000000077.htm\nid=12345\n"
                         "【淘宝】https://m.tb.cn/h.5abc 打开\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->text().isEmpty(); }, 10000));
    EXPECT_EQ(status->text(),
              U("读到1件宝贝；忽略了没有商品ID的第2行；第3行是淘宝短链接，不联网读不出商品ID："
                "请在浏览器里打开它，把宝贝页面的网址粘贴过来。"));
    ASSERT_EQ(page->Items().size(), 1u);
    EXPECT_EQ(page->Items()[0].itemId, "620000000077");
}

}  // namespace
}  // namespace dp::tests

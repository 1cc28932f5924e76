// A box that only tells gives way to the tab keys: Alt+2 on an unfinished
// collection says so in a box, and the Alt+3 pressed before reading it
// closes the box and opens tab 3, as it would have without the box. A box
// that asks something keeps the keys.
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>

#include "WindowFixture.h"

namespace dp::tests {
namespace {

class TabKeysOverBoxesTest : public WindowFixture {};

TEST_F(TabKeysOverBoxesTest, AltNumberClosesATellingBoxAndOpensThatTab) {
    MakeWindow();
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    struct Case {
        QMessageBox::StandardButtons buttons;
        bool givesWay;
    } cases[] = {{QMessageBox::Ok, true}, {QMessageBox::Yes | QMessageBox::No, false}};
    for (const Case& c : cases) {
        tabs->setCurrentIndex(0);
        QMessageBox box(QMessageBox::Information, U("信息："), U("太心急啦！数据还没采集完毕！"),
                        c.buttons);
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &box; }));
        QTest::keyClick(&box, Qt::Key_3, Qt::AltModifier);
        if (c.givesWay) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return tabs->currentIndex() == 2; }));
            EXPECT_FALSE(box.isVisible());
        } else {
            QCoreApplication::processEvents();
            EXPECT_EQ(tabs->currentIndex(), 0);
            EXPECT_TRUE(box.isVisible());
        }
    }
}

}  // namespace
}  // namespace dp::tests

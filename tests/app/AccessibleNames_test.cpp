// Every page walked through the accessibility interface, as a screen reader
// walks it: each control a person reaches has a name a person understands,
// never an empty one or the window data's internal one, and labels that
// carry content say it.
#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>

#include "WindowFixture.h"
#include "analysis/TimeText.h"
#include "app/OwnItemsPage.h"

namespace dp::tests {
namespace {

class AccessibleNamesTest : public WindowFixture {};

// The names of the window data ("按钮采集" is a caption too; "标签1" is not).
bool InternalName(const QString& name) {
    static const QRegularExpression internal(QStringLiteral(
        "^(标签|编辑框|超级列表框|组合框|选择框|单选框|高级选择夹|通用对话框|page|qt_)\\S*\\d*$"));
    return internal.match(name).hasMatch();
}

void Walk(QAccessibleInterface* node, QStringList& faults, int depth = 0) {
    if (!node || depth > 40)
        return;
    auto* widget = qobject_cast<QWidget*>(node->object());
    const bool reached = widget && widget->isVisible() && widget->isEnabled() &&
                         widget->focusPolicy() != Qt::NoFocus;
    if (reached) {
        const QString name = node->text(QAccessible::Name);
        if (name.trimmed().isEmpty() || InternalName(name))
            faults << QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" ") +
                          widget->objectName() + QStringLiteral(" \"") + name +
                          QStringLiteral("\"");
    }
    // Table cells are many and named by their model; the tables themselves count.
    if (node->role() == QAccessible::Table)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        Walk(node->child(i), faults, depth + 1);
}

TEST_F(AccessibleNamesTest, EveryPageHasNamesAPersonUnderstands) {
    MakeWindow();
    auto* tabs = Find<QTabWidget>("高级选择夹1");
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        QStringList faults;
        Walk(QAccessible::queryAccessibleInterface(window.get()), faults);
        EXPECT_TRUE(faults.isEmpty())
            << tabs->tabText(page).toStdString() << ": " << faults.join(U("; ")).toStdString();
    }
}

TEST_F(AccessibleNamesTest, LabelsSayWhatTheyCarry) {
    MakeWindow();
    auto* page = window->findChild<app::OwnItemsPage*>();
    Find<QTabWidget>("高级选择夹1")->setCurrentWidget(page);
    Find<QPlainTextEdit>("我的宝贝列表")->setPlainText(U("620000000001\nabc\n"));
    ASSERT_TRUE(page->ReadList());
    auto* status = Find<QLabel>("我的宝贝状态");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name),
              U("我的宝贝状态：读到1件宝贝；忽略了没有商品ID的第2行。"));
}

TEST_F(AccessibleNamesTest, GridCellsSayTheirDayAndHour) {
    MakeWindow();
    ItemTable& items = window->Table();
    const RowId row = items.AppendEmptyRows(1)[0];
    items.SetCellById(row, kColItemId, "900000000001");
    items.SetCellById(row, kColCount, "3710");
    const DateTime now = Now();
    const DateTime at = MakeDateTime(now.year, now.month, now.day, 21, 10, 0);
    items.SetCellById(row, kColDelist, TimeText(AddDays(at, 1), 1, 0));
    window->Runner().RowsArrivedComplete();
    Find<QTabWidget>("高级选择夹1")->setCurrentIndex(1);
    auto* grid = Find<QTableWidget>("超级列表框2");
    const QString spoken = grid->item(22, 2)->data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(spoken.endsWith(U(" 21时：1件，3710"))) << spoken.toStdString();
    EXPECT_TRUE(spoken.startsWith(U("星期"))) << spoken.toStdString();
}

}  // namespace
}  // namespace dp::tests

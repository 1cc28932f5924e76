/*
 * Shows one grid cell's items in a sortable table, one SortItem per field taken from each ItemRow
 * by kCellColumns. The last ownCount rows are marked as the seller's own. Double-clicking a row or
 * pressing the open button passes that row's address through ItemPageUrl to Dialogs::OpenUrl.
 */
#include "app/CellItemsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <array>

#include "app/Dialogs.h"
#include "app/ItemActions.h"
#include "app/QtText.h"
#include "text/Number.h"

namespace dp::app {

namespace {

// One shown column: source indexes the ItemRow's fields; numeric picks right alignment and sorting
// by value; width is the starting width in pixels.
struct CellColumn {
    int source;  // item table column
    const char* header;
    bool numeric;
    int width;
};
constexpr std::array<CellColumn, 7> kCellColumns{{
    {kColNumber, "序号", true, 50},
    {kColTitle, "标题", false, 260},
    {kColPrice, "促销价", true, 70},
    {kColCount, "付款数/收货数", true, 100},
    {kColSeller, "卖家账号", false, 120},
    {kColDelist, "下架时间", false, 150},
    {kColAddress, "商品网址", false, 260},
}};
// Index into kCellColumns, not into the item table; it must stay the position of the kColAddress
// entry.
constexpr int kAddressColumn = 6;

// Sorts numbers by value and text by text, as the seller reads them.
class SortItem final : public QTableWidgetItem {
  public:
    SortItem(const QString& text, bool numeric, double key)
        : QTableWidgetItem(text), m_numeric(numeric), m_key(key) {}
    // Sorts by value only when both items are numeric SortItems, else by text. For example, 9
    // sorts before 10 by value, but "10" sorts before "9" by text.
    bool operator<(const QTableWidgetItem& other) const override {
        const auto* o = dynamic_cast<const SortItem*>(&other);
        if (o && m_numeric && o->m_numeric)
            return m_key < o->m_key;
        return text() < other.text();
    }

  private:
    bool m_numeric;
    double m_key;
};

}  // namespace

CellItemsDialog::CellItemsDialog(const QString& caption, const std::vector<ItemRow>& rows,
                                 std::shared_ptr<Dialogs> dialogs, QWidget* parent, size_t ownCount)
    : QDialog(parent), m_dialogs(std::move(dialogs)) {
    setObjectName(U("商品明细"));
    setWindowTitle(U("商品明细 - ") + caption);
    // The dialog deletes itself when closed, so the caller need not keep it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(caption + U("：%1 件商品（双击一行打开商品网址）").arg(rows.size()));
    layout->addWidget(title);

    m_table =
        new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(kCellColumns.size()));
    m_table->setObjectName(U("商品明细列表"));
    m_table->setAccessibleName(caption);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->setTabKeyNavigation(false);
    for (size_t c = 0; c < kCellColumns.size(); ++c) {
        m_table->setHorizontalHeaderItem(static_cast<int>(c),
                                         new QTableWidgetItem(U(kCellColumns[c].header)));
        m_table->setColumnWidth(static_cast<int>(c), kCellColumns[c].width);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < kCellColumns.size(); ++c) {
            const std::string& cell = rows[r][kCellColumns[c].source];
            // Every cell gets a key from TextToNumber, but only numeric columns compare by it.
            auto* item = new SortItem(FromUtf8(cell), kCellColumns[c].numeric, TextToNumber(cell));
            if (kCellColumns[c].numeric)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == kAddressColumn)
                item->setToolTip(U("双击在浏览器中打开"));
            // The seller's own items stand in the list but not in the sums.
            if (c == 0 && r + ownCount >= rows.size()) {
                item->setText(U("我的"));
                item->setToolTip(U("我的宝贝，不计入竞品"));
            }
            m_table->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    // Sorting is switched on only after filling, so that setItem does not reorder rows while they
    // are being filled.
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    layout->addWidget(m_table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    auto* open = buttons->addButton(U("打开商品网址"), QDialogButtonBox::ActionRole);
    open->setObjectName(U("按钮打开网址"));
    // currentRow is in view order, and OpenAddress reads from the view, so this works after
    // sorting.
    connect(open, &QPushButton::clicked, this, [this] { OpenAddress(m_table->currentRow()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_table, &QTableWidget::cellActivated, this,
            [this](int row, int) { OpenAddress(row); });
    resize(1000, 420);
}

void CellItemsDialog::OpenAddress(int row) {
    if (row < 0 || row >= m_table->rowCount())
        return;
    // Reading the address from the row as shown, rather than from the rows vector, keeps the right
    // item after a sort.
    const QString address = m_table->item(row, kAddressColumn)->text().trimmed();
    if (address.isEmpty())
        return;
    // An address that ItemPageUrl turns into an empty URL opens nothing.
    const QUrl url = ItemPageUrl(address);
    if (!url.isEmpty())
        m_dialogs->OpenUrl(url);
}

}  // namespace dp::app

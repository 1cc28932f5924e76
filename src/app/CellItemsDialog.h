#pragma once
// The items that delist in one cell of the grid: 序号, title, price,
// payments, seller, exact delisting time and address; sortable by any column,
// the address opens in the browser.
#include <QDialog>
#include <memory>
#include <vector>

#include "table/ItemTable.h"

class QTableWidget;

namespace dp::app {

class Dialogs;

class CellItemsDialog final : public QDialog {
    Q_OBJECT
  public:
    // `caption` names the cell; `rows` are its items; the last
    // `ownCount` of them are the seller's own, marked "我的".
    CellItemsDialog(const QString& caption, const std::vector<ItemRow>& rows,
                    std::shared_ptr<Dialogs> dialogs, QWidget* parent = nullptr,
                    size_t ownCount = 0);

    QTableWidget* Table() const { return m_table; }
    // Opens the address of the row now at `row` (view order).
    void OpenAddress(int row);

  private:
    QTableWidget* m_table = nullptr;
    std::shared_ptr<Dialogs> m_dialogs;
};

}  // namespace dp::app

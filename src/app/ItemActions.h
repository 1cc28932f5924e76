#pragma once
// Opening and copying an item from a table of items: a double-click or Enter
// opens the item's page, and the context menu ("打开商品页", "复制商品ID",
// "复制网址") opens it or copies its id or address. The page opens through the
// window's dialogs, so tests see the address instead of a browser.
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QAbstractItemView;
class QMenu;
class QModelIndex;

namespace dp::app {

class Dialogs;

// The address of an item page as the browser opens it: "//host/…" and an
// address without a scheme get https; only http and https addresses with a
// host open. An empty URL when the text is no such address.
QUrl ItemPageUrl(const QString& address);

class ItemActions final : public QObject {
    Q_OBJECT
  public:
    // Serves `view`, whose model has the address and the id in the given
    // columns; owned by the view.
    ItemActions(QAbstractItemView* view, std::shared_ptr<Dialogs> dialogs, int addressColumn,
                int idColumn);

    // The context menu for the row of `index` (nullptr without a row); the
    // caller owns it.
    QMenu* MenuFor(const QModelIndex& index) const;
    void OpenRow(int row) const;
    void CopyId(int row) const;
    void CopyAddress(int row) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString CellText(int row, int column) const;

    QAbstractItemView* m_view;
    std::shared_ptr<Dialogs> m_dialogs;
    int m_addressColumn;
    int m_idColumn;
};

}  // namespace dp::app

/*
 * Turns a row's address cell into an item-page URL and lets a view open that page or copy the
 * row's id or address by double-click, plain Enter or a context menu. The constructor connects the
 * view's double-click and installs this object as an event filter on both the view and its
 * viewport, so context-menu events are caught from either. Every action reads cells through
 * CellText and does nothing when the text it needs is empty.
 */
#include "app/ItemActions.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

#include "app/Dialogs.h"
#include "app/QtText.h"

namespace dp::app {

QUrl ItemPageUrl(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    QString full = text;
    // Search pages write item links relative to their own scheme.
    if (text.startsWith(QStringLiteral("//")))
        full = QStringLiteral("https:") + text;
    else if (!text.contains(QStringLiteral("://")))
        full = QStringLiteral("https://") + text;
    // StrictMode makes malformed text come out invalid instead of being silently corrected, so it
    // yields an empty URL.
    const QUrl url(full, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return {};
    return url;
}

ItemActions::ItemActions(QAbstractItemView* view, std::shared_ptr<Dialogs> dialogs,
                         int addressColumn, int idColumn)
    : QObject(view),
      m_view(view),
      m_dialogs(std::move(dialogs)),
      m_addressColumn(addressColumn),
      m_idColumn(idColumn) {
    setObjectName(QStringLiteral("ItemActions"));
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OpenRow(index.row()); });
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

QString ItemActions::CellText(int row, int column) const {
    const QAbstractItemModel* model = m_view->model();
    // With no model, or a row outside the model, the text is empty, which every caller treats as
    // nothing to act on.
    if (!model || row < 0 || row >= model->rowCount())
        return {};
    return model->index(row, column).data(Qt::DisplayRole).toString().trimmed();
}

void ItemActions::OpenRow(int row) const {
    const QUrl url = ItemPageUrl(CellText(row, m_addressColumn));
    if (!url.isEmpty())
        m_dialogs->OpenUrl(url);
}

void ItemActions::CopyId(int row) const {
    const QString id = CellText(row, m_idColumn);
    if (!id.isEmpty())
        QGuiApplication::clipboard()->setText(id);
}

void ItemActions::CopyAddress(int row) const {
    const QString address = CellText(row, m_addressColumn);
    if (address.isEmpty())
        return;
    // The address as the browser opens it; an address that is none is copied as it stands.
    const QUrl url = ItemPageUrl(address);
    QGuiApplication::clipboard()->setText(url.isEmpty() ? address : url.toString());
}

QMenu* ItemActions::MenuFor(const QModelIndex& index) const {
    if (!index.isValid())
        return nullptr;
    const int row = index.row();
    auto* menu = new QMenu(m_view);
    menu->setObjectName(U("商品菜单"));
    menu->setAccessibleName(U("商品操作"));
    // Opening needs an address that parses, while copying the address only needs non-empty text.
    const bool hasAddress = !ItemPageUrl(CellText(row, m_addressColumn)).isEmpty();
    // Each action captures the row by value, so it acts on the row the menu was opened for.
    QAction* open = menu->addAction(U("打开商品页"), this, [this, row] { OpenRow(row); });
    open->setObjectName(U("打开商品页"));
    open->setEnabled(hasAddress);
    QAction* copyId = menu->addAction(U("复制商品ID"), this, [this, row] { CopyId(row); });
    copyId->setObjectName(U("复制商品ID"));
    copyId->setEnabled(!CellText(row, m_idColumn).isEmpty());
    QAction* copyAddress = menu->addAction(U("复制网址"), this, [this, row] { CopyAddress(row); });
    copyAddress->setObjectName(U("复制网址"));
    copyAddress->setEnabled(!CellText(row, m_addressColumn).isEmpty());
    return menu;
}

bool ItemActions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // From the keyboard the menu is for the current row, beside it.
        const bool byKeyboard = menuEvent->reason() == QContextMenuEvent::Keyboard;
        const QModelIndex index =
            byKeyboard ? m_view->currentIndex()
                       : m_view->indexAt(m_view->viewport()->mapFromGlobal(menuEvent->globalPos()));
        // Without a row under the pointer the event is left to the view.
        if (!index.isValid())
            return false;
        // The row the menu is for becomes the current row, so it is highlighted while the menu
        // shows.
        m_view->setCurrentIndex(index);
        QMenu* menu = MenuFor(index);
        // A new menu is made for each event; it is deleted when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QPoint at =
            byKeyboard ? m_view->viewport()->mapToGlobal(m_view->visualRect(index).bottomLeft())
                       : menuEvent->globalPos();
        menu->popup(at);
        return true;
    }
    // Only the view itself takes Enter, and only without modifiers, so Shift+Enter and the like
    // reach the view as usual.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier && m_view->currentIndex().isValid()) {
            OpenRow(m_view->currentIndex().row());
            return true;
        }
    }
    // Any other event passes on unchanged.
    return false;
}

}  // namespace dp::app

#include "app/KeyboardNavigation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>
#include <QTabWidget>

namespace dp::app {

namespace {

bool TakesTab(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() &&
           widget->isVisibleTo(widget->window());
}

void ShowTabAt(QTabWidget* tabs, int index) {
    if (index < 0 || index >= tabs->count())
        return;
    tabs->setCurrentIndex(index);
    // Back where the focus last was on that page, else its first control.
    QWidget* page = tabs->currentWidget();
    QWidget* target = page ? page->focusWidget() : nullptr;
    if (!target || !page->isAncestorOf(target) || !target->isVisible() || !TakesTab(target))
        target = FirstTabStop(page);
    if (target)
        target->setFocus(Qt::TabFocusReason);
    else
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
}

void ShowTab(QTabWidget* tabs, int step) {
    const int count = tabs->count();
    if (count > 0)
        ShowTabAt(tabs, (tabs->currentIndex() + step + count) % count);
}

// The tab whose caption carries the number ("【5】"), wherever it stands.
int NumberedTab(const QTabWidget* tabs, int number) {
    const QString mark = QString::fromUtf8("【%1】").arg(number);
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).contains(mark))
            return i;
    }
    return -1;
}

// A box that only tells (one button) gives way to Alt+1 … Alt+9: the key
// closes it and opens that tab, as it would have without the box, so a
// seller who pressed Alt+2 and then Alt+3 before reading lands on tab 3.
class TabKeysOverBoxes final : public QObject {
  public:
    explicit TabKeysOverBoxes(QTabWidget* tabs) : QObject(tabs), m_tabs(tabs) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const int number = key->key() - Qt::Key_0;
        if (key->modifiers() != Qt::AltModifier || number < 1 || number > 9)
            return false;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->buttons().size() != 1 ||
            !box->isAncestorOf(qobject_cast<QWidget*>(watched)))
            return false;
        box->done(QMessageBox::Ok);
        // After the box's own handling has ended.
        QMetaObject::invokeMethod(
            this,
            [tabs = QPointer<QTabWidget>(m_tabs), number] {
                if (tabs)
                    ShowTabAt(tabs, NumberedTab(tabs, number));
            },
            Qt::QueuedConnection);
        return true;
    }

  private:
    QTabWidget* m_tabs;
};

}  // namespace

void LetTabLeaveViews(QWidget* root) {
    if (!root)
        return;
    if (auto* view = qobject_cast<QAbstractItemView*>(root))
        view->setTabKeyNavigation(false);
    for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>())
        view->setTabKeyNavigation(false);
}

QWidget* FirstTabStop(QWidget* page) {
    if (!page)
        return nullptr;
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isVisible() && TakesTab(w))
            return w;
    }
    return nullptr;
}

void InstallKeyboardNavigation(QWidget* window, QTabWidget* tabs) {
    for (int i = 0; i < tabs->count(); ++i)
        LetTabLeaveViews(tabs->widget(i));
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs,
                     [tabs](int index) { LetTabLeaveViews(tabs->widget(index)); });
    const struct {
        QKeySequence keys;
        int step;
    } bindings[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& binding : bindings) {
        auto* shortcut = new QShortcut(binding.keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        const int step = binding.step;
        QObject::connect(shortcut, &QShortcut::activated, tabs,
                         [tabs, step] { ShowTab(tabs, step); });
    }
    // Alt+1 … Alt+9 open the tab of that number directly, so no tab lies
    // behind another's refusal.
    for (int number = 1; number <= 9; ++number) {
        auto* shortcut =
            new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + number)), window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, tabs,
                         [tabs, number] { ShowTabAt(tabs, NumberedTab(tabs, number)); });
    }
    qApp->installEventFilter(new TabKeysOverBoxes(tabs));
}

}  // namespace dp::app

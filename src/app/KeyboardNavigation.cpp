#include "app/KeyboardNavigation.h"

#include <QAbstractItemView>
#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>

namespace dp::app {

namespace {

bool TakesTab(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() &&
           widget->isVisibleTo(widget->window());
}

void ShowTab(QTabWidget* tabs, int step) {
    const int count = tabs->count();
    if (count == 0)
        return;
    tabs->setCurrentIndex((tabs->currentIndex() + step + count) % count);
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
}

}  // namespace dp::app

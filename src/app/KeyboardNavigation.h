#pragma once
// Keyboard use of the window: Tab and Shift+Tab leave every table and list
// (the arrow keys move inside them), and Ctrl+Tab / Ctrl+Shift+Tab switch the
// main tabs wherever the focus is.
class QTabWidget;
class QWidget;

namespace dp::app {

// Every item view under `root`, `root` included, lets Tab leave it.
void LetTabLeaveViews(QWidget* root);

// Ctrl+Tab and Ctrl+PageDown show the next tab, Ctrl+Shift+Tab and
// Ctrl+PageUp the previous one, both wrapping; the focus goes back to where it
// last was on the page shown, or to the page's first control. Alt+1 … Alt+9
// show the tab whose caption carries that number ("【5】"). Pages added later
// also let Tab leave their views.
void InstallKeyboardNavigation(QWidget* window, QTabWidget* tabs);

// The first control of `page` that Tab reaches, or nullptr.
QWidget* FirstTabStop(QWidget* page);

}  // namespace dp::app

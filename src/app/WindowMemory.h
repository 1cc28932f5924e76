#pragma once
// The window's layout between runs: its size and place, its splitters and
// its tables' column widths.
class QWidget;

namespace dp::app {

// Brings back the layout `window` had when it was last kept.
void RestoreWindowLayout(QWidget* window);
// Keeps the layout `window` has now.
void SaveWindowLayout(QWidget* window);

}  // namespace dp::app

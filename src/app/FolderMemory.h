#pragma once
// The folder each kind of file dialog was last used in, kept in the one
// settings file, so the next dialog of that kind opens there.
#include <QString>

namespace dp::app {

// Exports (tables, plans, analyses), imports (item lists, own items) and
// calendar files each keep a folder of their own.
enum class FolderKind { None, Exports, Imports, Calendar };

// The folder last used for files of this kind, while it still exists; empty
// when there is none (FolderKind::None never has one).
QString RememberedFolder(FolderKind kind);
// Keeps the folder of `chosenFile` for the next dialog of this kind.
void RememberFolder(FolderKind kind, const QString& chosenFile);

}  // namespace dp::app

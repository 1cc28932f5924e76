/*
 * Stores and recalls, for each FolderKind, the folder of the last chosen file under a fixed key in
 * the settings that OpenSettings returns. FolderKind::None maps to no key, so nothing is ever
 * stored or recalled for it.
 */
#include "app/FolderMemory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "app/SettingsFile.h"

namespace dp::app {

namespace {

// Each kind has its own key; None gives an empty key, which both callers treat as nothing to do.
QString KeyOf(FolderKind kind) {
    switch (kind) {
        case FolderKind::Exports:
            return QStringLiteral("folders/exports");
        case FolderKind::Imports:
            return QStringLiteral("folders/imports");
        case FolderKind::Calendar:
            return QStringLiteral("folders/calendar");
        case FolderKind::None:
            break;
    }
    return {};
}

}  // namespace

QString RememberedFolder(FolderKind kind) {
    const QString key = KeyOf(kind);
    if (key.isEmpty())
        return {};
    const QString folder = OpenSettings().value(key).toString();
    // A folder since removed or renamed is forgotten: the dialog opens in
    // the documents instead of failing to open.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolder(FolderKind kind, const QString& chosenFile) {
    const QString key = KeyOf(kind);
    if (key.isEmpty() || chosenFile.isEmpty())
        return;
    QSettings settings = OpenSettings();
    // Only the folder is kept, not the file, with native separators: a chosen "C:/a/b.csv" stores
    // "C:\a" on Windows.
    settings.setValue(key, QDir::toNativeSeparators(QFileInfo(chosenFile).absolutePath()));
}

}  // namespace dp::app

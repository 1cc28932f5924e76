/*
 * Keeps a window's layout in the settings from OpenSettings: its frame geometry, the state of each
 * named splitter and the column state of each named table's header. RememberedParts walks the
 * window's children on each call and pairs a key with save and restore closures, so Save and
 * Restore agree on keys as long as object names stay the same.
 */
#include "app/WindowMemory.h"

#include <QHeaderView>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <functional>
#include <vector>

#include "app/SettingsFile.h"
#include "app/SlotGridView.h"

namespace dp::app {

// Settings keys: the window's frame, then each named splitter and table
// header. The grid is left out: it shares its room by itself.
namespace {

QString GeometryKey() {
    return QStringLiteral("window/geometry");
}

// A part of the window whose state is kept: a splitter or a table's header.
struct RememberedPart {
    // "window/splitter/" or "window/columns/" followed by the widget's object name.
    QString key;
    std::function<QByteArray()> save;
    std::function<void(const QByteArray&)> restore;
};

std::vector<RememberedPart> RememberedParts(QWidget* window) {
    std::vector<RememberedPart> parts;
    for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
        // An unnamed splitter has no lasting key, so it is skipped.
        if (splitter->objectName().isEmpty())
            continue;
        parts.push_back({QStringLiteral("window/splitter/") + splitter->objectName(),
                         [splitter] { return splitter->saveState(); },
                         [splitter](const QByteArray& state) { splitter->restoreState(state); }});
    }
    for (QTableView* view : window->findChildren<QTableView*>()) {
        // Grid views, tables placed inside one, and unnamed tables are skipped.
        if (view->objectName().isEmpty() || qobject_cast<SlotGridView*>(view) ||
            qobject_cast<SlotGridView*>(view->parentWidget()))
            continue;
        QHeaderView* header = view->horizontalHeader();
        parts.push_back({QStringLiteral("window/columns/") + view->objectName(),
                         [header] { return header->saveState(); },
                         [header](const QByteArray& state) { header->restoreState(state); }});
    }
    return parts;
}

}  // namespace

void RestoreWindowLayout(QWidget* window) {
    const QSettings settings = OpenSettings();
    const QByteArray frame = settings.value(GeometryKey()).toByteArray();
    // An empty value means nothing was kept yet, so a first run keeps the default layout.
    if (!frame.isEmpty())
        window->restoreGeometry(frame);
    for (const RememberedPart& part : RememberedParts(window)) {
        const QByteArray state = settings.value(part.key).toByteArray();
        if (!state.isEmpty())
            part.restore(state);
    }
}

void SaveWindowLayout(QWidget* window) {
    QSettings settings = OpenSettings();
    settings.setValue(GeometryKey(), window->saveGeometry());
    for (const RememberedPart& part : RememberedParts(window))
        settings.setValue(part.key, part.save());
}

}  // namespace dp::app

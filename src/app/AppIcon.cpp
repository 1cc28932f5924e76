#include "app/AppIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QSize>

// The icon's resource lives in the static library dp_app, so it is registered
// by hand; Q_INIT_RESOURCE must be used outside a namespace.
static void InitAppIconResource() {
    Q_INIT_RESOURCE(AppIcon);
}

namespace dp::app {

void SetAppIdentity() {
    InitAppIconResource();
    QIcon icon;
    // The small sizes are drawn for themselves: a title bar's 16 pixels
    // scaled down from 48 would blur.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    QGuiApplication::setWindowIcon(icon);
    // Wayland names the window's application by this id, without ".desktop".
    QGuiApplication::setDesktopFileName(QStringLiteral(DP_APP_ID));
}

}  // namespace dp::app

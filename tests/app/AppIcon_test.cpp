// The program's identity on the desktop: the window icon comes from the
// program's own resources (nothing is read from the install or source tree),
// and the desktop entry's id names the application.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include "app/AppIcon.h"

namespace dp::tests {
namespace {

TEST(AppIconTest, WindowIconHasEveryInstalledSizeAndTheDesktopEntryId) {
    app::SetAppIdentity();
    const QIcon icon = QGuiApplication::windowIcon();
    const QList<QSize> sizes = {{16, 16}, {24, 24},   {32, 32},  {48, 48},
                                {64, 64}, {128, 128}, {256, 256}};
    EXPECT_EQ(icon.availableSizes(), sizes);
    for (const QSize& size : sizes)
        EXPECT_EQ(icon.pixmap(size).size(), size) << size.width();
    // The id of packaging/io.github.delistplanner.DelistPlanner.desktop.
    EXPECT_EQ(QGuiApplication::desktopFileName(),
              QStringLiteral("io.github.delistplanner.DelistPlanner"));
}

}  // namespace
}  // namespace dp::tests

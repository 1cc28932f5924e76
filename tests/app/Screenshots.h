#pragma once
// Where GUI tests leave their screenshots for review: the build tree.
#include <QDir>
#include <QString>

namespace dp::tests {

inline QString ScreenshotPath(const char* name) {
    const QString dir = QString::fromUtf8(DP_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QString::fromUtf8(name);
}

}  // namespace dp::tests

#pragma once
// The window's fonts. SimSun and 黑体 are Windows fonts; WenQuanYi Micro Hei
// (Debian's fonts-wqy-microhei) stands in for both at the same pixel sizes.
#include <QFont>
#include <QStringList>

namespace dp::app {

inline QFont UiFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("SimSun")});
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace dp::app

#pragma once
// The window's fonts. SimSun and 黑体 are Windows fonts; WenQuanYi Micro Hei
// (Debian's fonts-wqy-microhei) stands in for both at the same pixel sizes.
#include <QFont>
#include <QStringList>

namespace dp::app {

// The room a table cell leaves beside its text: Qt's item views keep three
// pixels on either side, and cut a text that needs more than the rest.
constexpr int kCellTextMargins = 6;

inline QFont UiFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("SimSun")});
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace dp::app

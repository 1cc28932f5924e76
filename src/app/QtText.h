#pragma once
// The one place where the core's GBK texts meet Qt's UTF-16 strings.
#include <QString>
#include <string>
#include <string_view>

#include "text/Cp936.h"
#include "text/DateTime.h"

namespace dp::app {

// The window's own texts, written as UTF-8 literals.
inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline QString FromGbk(std::string_view gbk) {
    const std::u16string utf16 = GbkToUtf16(gbk);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

inline std::string ToGbk(const QString& text) {
    return Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<size_t>(text.size())));
}

// "2026-12-14 09:00": a moment in marketplace time, as the basis line and the
// item table give their times, whatever the computer's own zone.
inline QString MinuteText(int64_t unixSeconds) {
    const DateTime t = MarketTimeFromUnixSeconds(unixSeconds);
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(t.year, 4, 10, QLatin1Char('0'))
        .arg(t.month, 2, 10, QLatin1Char('0'))
        .arg(t.day, 2, 10, QLatin1Char('0'))
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'));
}

}  // namespace dp::app

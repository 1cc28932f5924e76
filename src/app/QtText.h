#pragma once
// The one place where the core's UTF-8 texts meet Qt's UTF-16 strings.
#include <QByteArray>
#include <QString>
#include <cstring>
#include <string>
#include <string_view>

#include "text/DateTime.h"

namespace dp::app {

// The window's own texts, written as UTF-8 literals.
inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A text of the core as the window shows it.
inline QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// What the seller typed, as a text of the core; it stops at the first NUL
// character, as the core's texts never hold one.
inline std::string ToUtf8(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(),
                       strnlen(utf8.constData(), static_cast<size_t>(utf8.size())));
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

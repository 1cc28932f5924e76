#pragma once
// File names between Qt's strings and the core's paths, in this one place.
// On Windows a path is UTF-16 and so is a QString: the name goes across whole,
// whatever the ANSI code page. Elsewhere a path is the file system's bytes,
// UTF-8, which Qt reads without ever failing (a byte that is no UTF-8 becomes
// U+FFFD in the text shown).
#include <QString>
#include <filesystem>
#include <string>

namespace dp::app {

namespace qt_path_detail {

inline QString FromNative(const std::wstring& utf16) {
    return QString::fromStdWString(utf16);
}

inline QString FromNative(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

template <typename Native>
Native ToNative(const QString& name) {
    if constexpr (sizeof(typename Native::value_type) == sizeof(char16_t)) {
        return name.toStdWString();
    } else {
        return name.toStdString();
    }
}

}  // namespace qt_path_detail

inline std::filesystem::path ToPath(const QString& name) {
    return std::filesystem::path(
        qt_path_detail::ToNative<std::filesystem::path::string_type>(name));
}

inline QString FromPath(const std::filesystem::path& path) {
    return qt_path_detail::FromNative(path.native());
}

}  // namespace dp::app

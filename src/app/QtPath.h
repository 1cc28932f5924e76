#pragma once
// File names between Qt's strings and the core's paths, whole on every
// platform: the file system's bytes here, UTF-16 on Windows.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <filesystem>

#include "text/PathText.h"

namespace dp::app {

inline std::filesystem::path ToPath(const QString& name) {
    return PathFromUtf8(QFile::encodeName(name).toStdString());
}

inline QString FromPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(Utf8FromPath(path)));
}

}  // namespace dp::app

#pragma once
// Opens a zip package (a workbook) by its name, whole on every platform: the
// name's bytes here (ZipPackage_posix.cpp), its UTF-16 through minizip's
// Win32 file functions on Windows (ZipPackage_windows.cpp).
#include <unzip.h>

#include <filesystem>

namespace dp {

// nullptr when the file cannot be opened as a zip package.
unzFile OpenZipPackage(const std::filesystem::path& path);

}  // namespace dp

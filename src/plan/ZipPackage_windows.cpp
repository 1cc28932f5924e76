// First: minizip's Win32 header leans on zlib's macros, which unzip.h brings.
#include "plan/ZipPackage.h"

// Then the Win32 file functions.
#include <windows.h>
// After windows.h, which it needs.
#include <iowin32.h>

namespace dp {

unzFile OpenZipPackage(const std::filesystem::path& path) {
    zlib_filefunc64_def files;
    fill_win32_filefunc64W(&files);
    return unzOpen2_64(path.c_str(), &files);
}

}  // namespace dp

/*
 * On POSIX, the path's native bytes go straight to minizip's 64-bit open.
 */
#include "plan/ZipPackage.h"

namespace dp {

unzFile OpenZipPackage(const std::filesystem::path& path) {
    return unzOpen64(path.c_str());
}

}  // namespace dp

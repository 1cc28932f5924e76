#include "store/RememberedCookie.h"

// Saving, loading and forgetting the file differ by platform: how the file is
// kept the user's alone (RememberedCookie_posix.cpp, _windows.cpp).

namespace dp {

std::filesystem::path CookieFileIn(const std::filesystem::path& configDir) {
    return configDir / "login-cookie";
}

}  // namespace dp

#pragma once
// A file held open as another program holds it: on Windows as Excel holds a
// workbook, sharing nothing, so no one may replace or delete it meanwhile.
// POSIX has no such share modes (a file open elsewhere never blocks a
// rename), so there it holds nothing and `Blocks()` says so.
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace dp::tests {

class HeldOpen {
  public:
#ifdef _WIN32
    explicit HeldOpen(const std::filesystem::path& path)
        : m_handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    static constexpr bool Blocks() {
        return true;
    }
    bool Held() const {
        return m_handle != INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE m_handle;
#else
    explicit HeldOpen(const std::filesystem::path&) {}
    static constexpr bool Blocks() {
        return false;
    }
    bool Held() const {
        return false;
    }
#endif

  public:
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
};

}  // namespace dp::tests

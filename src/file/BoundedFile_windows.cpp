#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "file/BoundedFile.h"

namespace dp {

namespace {

FileBytes Refused(ReadRefusal refusal, int systemError = 0) {
    FileBytes read;
    read.refusal = refusal;
    read.systemError = systemError;
    return read;
}

int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        default:
            return EIO;
    }
}

class Handle {
  public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return m_handle; }

  private:
    HANDLE m_handle;
};

// Opens a plain file within the limit, or says why not. A folder, a pipe or
// a device (CON, NUL) is refused before anything is read.
HANDLE OpenInput(const std::filesystem::path& path, uintmax_t maxBytes, FileBytes& read) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        read = Refused(ReadRefusal::NotAFile);
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        read = Refused(ReadRefusal::System, ErrnoOf(GetLastError()));
        return file;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK)
        read = Refused(ReadRefusal::NotAFile);
    else if (!GetFileSizeEx(file, &size))
        read = Refused(ReadRefusal::System, ErrnoOf(GetLastError()));
    else if (static_cast<uintmax_t>(size.QuadPart) > maxBytes)
        read = Refused(ReadRefusal::TooLarge);
    else
        return file;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

// Windows has no mode bits; a file others may read would be told by its
// access list. Reported as the user's own (0600), so no warning is raised
// that would mean nothing here.
constexpr unsigned kOwnFile = 0600;

}  // namespace

FileBytes CheckInputFile(const std::filesystem::path& path, uintmax_t maxBytes) {
    FileBytes read;
    const Handle file(OpenInput(path, maxBytes, read));
    if (file.Get() != INVALID_HANDLE_VALUE) {
        read.ok = true;
        read.permissions = kOwnFile;
    }
    return read;
}

FileBytes ReadBoundedFile(const std::filesystem::path& path, uintmax_t maxBytes) {
    FileBytes refused;
    const Handle file(OpenInput(path, maxBytes, refused));
    if (file.Get() == INVALID_HANDLE_VALUE)
        return refused;
    LARGE_INTEGER size{};
    GetFileSizeEx(file.Get(), &size);

    // The size may change while it is read (a growing file): the limit holds
    // whatever the size said.
    FileBytes read;
    read.permissions = kOwnFile;
    read.bytes.resize(static_cast<size_t>(size.QuadPart) + 1);
    size_t done = 0;
    for (;;) {
        if (done == read.bytes.size()) {
            if (done > maxBytes)
                return Refused(ReadRefusal::TooLarge);
            read.bytes.resize(
                static_cast<size_t>(std::min<uintmax_t>(maxBytes + 1, done * 2 + 4096)));
        }
        const size_t room = std::min<size_t>(read.bytes.size() - done, 1u << 30);
        DWORD n = 0;
        if (!ReadFile(file.Get(), read.bytes.data() + done, static_cast<DWORD>(room), &n, nullptr))
            return Refused(ReadRefusal::System, ErrnoOf(GetLastError()));
        if (n == 0)
            break;
        done += n;
    }
    if (done > maxBytes)
        return Refused(ReadRefusal::TooLarge);
    read.bytes.resize(done);
    read.ok = true;
    return read;
}

}  // namespace dp

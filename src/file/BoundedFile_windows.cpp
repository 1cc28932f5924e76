/*
 * The Windows side of the bounded reads. OpenInput refuses a folder by its attributes before
 * opening it, then opens with CreateFileW and refuses whatever is not a disk file or is over the
 * limit, setting `read` on each failure. BoundedInput::Open, CheckInputFile and ReadBoundedFile
 * all start there. ReadBoundedFile hands ReadFile in chunks to ReadWithinLimit, while BoundedInput
 * counts the bytes itself and reports EFBIG past the limit. Windows errors are mapped to errno
 * values by ErrnoOfWindowsError, so the shared text code can word them.
 */
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "file/BoundedFile.h"
#include "file/BoundedRead.h"
#include "file/WindowsErrors.h"

namespace dp {

namespace {

class Handle {
  public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    // INVALID_HANDLE_VALUE is skipped, so a Handle may hold OpenInput's failure result directly.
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
    // When the attributes cannot be read (for example, a missing path), CreateFileW runs anyway
    // and reports the system's error.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        read = RefusedRead(ReadRefusal::NotAFile);
        return INVALID_HANDLE_VALUE;
    }
    // OPEN_EXISTING never creates a file. The sharing flags let other processes write meanwhile,
    // so the size may change after this check, and the limit is enforced again while reading.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        read = RefusedRead(ReadRefusal::System, ErrnoOfWindowsError(GetLastError()));
        return file;
    }
    LARGE_INTEGER size{};
    // Pipes and character devices such as CON and NUL are not FILE_TYPE_DISK, so no read can block
    // on them.
    if (GetFileType(file) != FILE_TYPE_DISK)
        read = RefusedRead(ReadRefusal::NotAFile);
    else if (!GetFileSizeEx(file, &size))
        read = RefusedRead(ReadRefusal::System, ErrnoOfWindowsError(GetLastError()));
    else if (static_cast<uintmax_t>(size.QuadPart) > maxBytes)
        read = RefusedRead(ReadRefusal::TooLarge);
    else
        return file;
    // Each refusal after a successful open closes the handle here, so only a handle that is
    // returned stays open.
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

// Windows has no mode bits; a file others may read would be told by its
// access list. Reported as the user's own, so no warning is raised that
// would mean nothing here.
constexpr bool kOwnerOnly = true;

}  // namespace

std::unique_ptr<BoundedInput> BoundedInput::Open(const std::filesystem::path& path,
                                                 uintmax_t maxBytes, FileBytes& refused) {
    const HANDLE file = OpenInput(path, maxBytes, refused);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::unique_ptr<BoundedInput>(
        new BoundedInput(reinterpret_cast<intptr_t>(file), maxBytes));
}

BoundedInput::~BoundedInput() {
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

long long BoundedInput::Read(char* buffer, size_t room) {
    DWORD n = 0;
    // ReadFile takes a DWORD count; room is capped at 1 GiB before the cast.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(room, 1u << 30));
    if (!ReadFile(reinterpret_cast<HANDLE>(m_handle), buffer, chunk, &n, nullptr))
        return -ErrnoOfWindowsError(GetLastError());
    m_read += n;
    // m_read counts from the open or the last Rewind. Once it passes m_maxBytes, the call returns
    // -EFBIG even though the bytes were copied into buffer.
    return m_read > m_maxBytes ? -EFBIG : static_cast<long long>(n);
}

bool BoundedInput::Rewind() {
    m_read = 0;
    LARGE_INTEGER zero{};
    // SetFilePointerEx returns a nonzero BOOL on success, which converts to true.
    return SetFilePointerEx(reinterpret_cast<HANDLE>(m_handle), zero, nullptr, FILE_BEGIN);
}

FileBytes CheckInputFile(const std::filesystem::path& path, uintmax_t maxBytes) {
    FileBytes read;
    const Handle file(OpenInput(path, maxBytes, read));
    if (file.Get() != INVALID_HANDLE_VALUE) {
        read.ok = true;
        read.ownerOnly = kOwnerOnly;
    }
    return read;
}

FileBytes ReadBoundedFile(const std::filesystem::path& path, uintmax_t maxBytes) {
    FileBytes refused;
    const Handle file(OpenInput(path, maxBytes, refused));
    if (file.Get() == INVALID_HANDLE_VALUE)
        return refused;
    LARGE_INTEGER size{};
    // The size is only a hint to ReadWithinLimit; if it stayed 0, the buffer would just start
    // small and grow.
    GetFileSizeEx(file.Get(), &size);

    return ReadWithinLimit(maxBytes, static_cast<uintmax_t>(size.QuadPart), kOwnerOnly,
                           [&](char* buffer, size_t room) -> long long {
                               DWORD n = 0;
                               const DWORD chunk =
                                   static_cast<DWORD>(std::min<size_t>(room, 1u << 30));
                               if (!ReadFile(file.Get(), buffer, chunk, &n, nullptr))
                                   return -ErrnoOfWindowsError(GetLastError());
                               // A successful ReadFile with n == 0 means end of file, which ends
                               // the ReadWithinLimit loop.
                               return n;
                           });
}

}  // namespace dp

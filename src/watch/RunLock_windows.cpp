#include <windows.h>

#include <string>

#include "watch/RunLock.h"

namespace dp {

struct RunLock::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);  // lets the lock go
    }
};

RunLock::Taken RunLock::Take(const std::filesystem::path& file) {
    Taken taken;
    auto handle = std::make_unique<Handle>();
    // Opened without sharing and without following a link at the name: a
    // second run is refused at the open, and a link is seen as itself.
    handle->file = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle->file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Held open by the run that has it; its id cannot be read then.
        taken.busy = error == ERROR_SHARING_VIOLATION;
        taken.error = taken.busy ? 0 : static_cast<int>(error);
        return taken;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle->file, &info)) {
        taken.error = static_cast<int>(GetLastError());
        return taken;
    }
    // A link, or a file with other names, would carry the id elsewhere.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || info.nNumberOfLinks > 1) {
        taken.error = static_cast<int>(ERROR_CANT_ACCESS_FILE);
        return taken;
    }
    // The lock covers a byte far past the process id, so reading the id
    // stays allowed while it is held.
    OVERLAPPED at = {};
    at.Offset = 0x7FFFFFF0;
    if (!LockFileEx(handle->file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &at)) {
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            taken.error = static_cast<int>(error);
            return taken;
        }
        taken.busy = true;
        char text[32] = {};
        DWORD read = 0;
        if (ReadFile(handle->file, text, sizeof text - 1, &read, nullptr) && read > 0)
            taken.holder.assign(text, read);
        while (!taken.holder.empty() &&
               (taken.holder.back() == '\n' || taken.holder.back() == '\r'))
            taken.holder.pop_back();
        return taken;
    }
    const std::string pid = std::to_string(GetCurrentProcessId()) + "\n";
    SetFilePointer(handle->file, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(handle->file);
    DWORD written = 0;
    WriteFile(handle->file, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
    taken.lock.reset(new RunLock());
    taken.lock->m_handle = std::move(handle);
    return taken;
}

RunLock::~RunLock() = default;

}  // namespace dp

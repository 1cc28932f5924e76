#pragma once
// The threads of this process whose names begin with `prefix` (the tool's
// threads are named "dp-..."): from /proc here, from Windows' thread list and
// thread descriptions there.
#include <string>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>
// Windows 10's kernel32 has it; MinGW-w64 10's headers do not declare it.
extern "C" __declspec(dllimport) HRESULT WINAPI
    GetThreadDescription(HANDLE thread, PWSTR* description);
#else
#include <filesystem>
#include <fstream>
#endif

namespace dp::tests {

inline int ThreadsNamed(const std::string& prefix) {
    int count = 0;
#ifdef _WIN32
    const std::wstring widePrefix(prefix.begin(), prefix.end());
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId())
            continue;
        const HANDLE thread =
            OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        PWSTR name = nullptr;
        if (thread && SUCCEEDED(GetThreadDescription(thread, &name)) && name &&
            std::wstring(name).rfind(widePrefix, 0) == 0)
            ++count;
        LocalFree(name);
        if (thread)
            CloseHandle(thread);
    }
    CloseHandle(snapshot);
#else
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind(prefix, 0) == 0)
            ++count;
    }
#endif
    return count;
}

}  // namespace dp::tests

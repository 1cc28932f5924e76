#pragma once
// This test process's id, the number a lock file names and a scratch folder
// may carry: getpid here, GetCurrentProcessId on Windows.
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace dp::tests {

inline unsigned long ProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

}  // namespace dp::tests

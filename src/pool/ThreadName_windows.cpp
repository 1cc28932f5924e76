#include <windows.h>

#include <string>

#include "pool/ThreadName.h"

// Windows 10's kernel32 has it; MinGW-w64 10's headers do not declare it.
extern "C" __declspec(dllimport) HRESULT WINAPI
    SetThreadDescription(HANDLE thread, PCWSTR description);

namespace dp {

void NameThisThread(const char* name) {
    const std::string ascii(name);
    const std::wstring wide(ascii.begin(), ascii.end());
    SetThreadDescription(GetCurrentThread(), wide.c_str());
}

}  // namespace dp

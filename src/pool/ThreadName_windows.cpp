#include <windows.h>

#include <string>

#include "pool/ThreadName.h"

namespace dp {

void NameThisThread(const char* name) {
    const std::string ascii(name);
    const std::wstring wide(ascii.begin(), ascii.end());
    SetThreadDescription(GetCurrentThread(), wide.c_str());
}

}  // namespace dp

/*
 * Windows side of the console texts: a stream counts as a console only when its C descriptor maps
 * to an OS handle that answers GetConsoleMode. Text for such a console is converted to UTF-16 and
 * written with WriteConsoleW, and anything else goes through fwrite. The non-blocking write is a
 * plain write here, and repairing the standard streams does nothing.
 */
#include <io.h>
#include <windows.h>

#include <string>

#include "text/ConsoleText.h"

namespace dp {
namespace {

// The console behind `stream`, or nullptr when it goes elsewhere.
HANDLE ConsoleOf(std::FILE* stream) {
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    if (handle == -1)
        return nullptr;
    DWORD mode = 0;
    const auto console = reinterpret_cast<HANDLE>(handle);
    return GetConsoleMode(console, &mode) ? console : nullptr;
}

}  // namespace

bool IsTerminal(std::FILE* stream) {
    const HANDLE console = ConsoleOf(stream);
    DWORD mode = 0;
    // Asking for escape-sequence processing is the test itself: a console that refuses it reads as
    // no terminal.
    return console != nullptr && GetConsoleMode(console, &mode) &&
           SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void WriteText(std::FILE* stream, std::string_view utf8) {
    const HANDLE console = ConsoleOf(stream);
    if (console == nullptr || utf8.empty()) {
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
        return;
    }
    const int size = static_cast<int>(utf8.size());
    // The first call only measures the UTF-16 length; the second fills the buffer of that length.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    std::fflush(stream);  // what went before through the stream stays first
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

size_t WriteTextIfReady(std::FILE* stream, std::string_view utf8, int) {
    WriteText(stream, utf8);
    return utf8.size();
}

void OpenMissingStandardStreams() {}

void LeaveOwnConsole() {
    DWORD processes[2];
    // A count of one means this process is the console's only user, so freeing it leaves no shell
    // without its console.
    if (GetConsoleProcessList(processes, 2) == 1)
        FreeConsole();
}

}  // namespace dp

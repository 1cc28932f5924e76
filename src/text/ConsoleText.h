#pragma once
// Texts for a person at a terminal, on one side per platform
// (ConsoleText_posix.cpp, ConsoleText_windows.cpp).
#include <cstdio>
#include <string_view>

namespace dp {

// True when `stream` goes to a terminal. On Windows that is a console, which
// is then set to understand the escape sequences that redraw a line; a
// console that cannot counts as none, so it gets plain lines.
bool IsTerminal(std::FILE* stream);

// Writes a UTF-8 text. A Windows console gets it as UTF-16 (WriteConsoleW),
// so Chinese reads right in cmd.exe and PowerShell whatever their code page;
// a file, a pipe and a terminal here get the UTF-8 bytes as they are.
void WriteText(std::FILE* stream, std::string_view utf8);

// Writes what `stream` can take without blocking, waiting at most `waitMs`
// for room each time it is full; returns the bytes written, all of them when
// it could. A pipe nobody reads then holds up no program. A Windows stream
// is written as WriteText does.
size_t WriteTextIfReady(std::FILE* stream, std::string_view utf8, int waitMs);

// Makes descriptors 0, 1 and 2 valid, on the null device where they were
// closed, before anything else is opened: a descriptor opened later would
// otherwise take their number, and text meant for standard error would go
// into it. Nothing to do on Windows, where the standard handles are no
// descriptor numbers a file could take.
void OpenMissingStandardStreams();

// For the window: lets go of a console that was made for this program alone
// (a Windows console program started from the Start menu gets one), so no
// empty console stays beside the window. A console shared with the shell
// that started the program stays. Nothing to do elsewhere.
void LeaveOwnConsole();

}  // namespace dp

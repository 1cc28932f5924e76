#pragma once
// Included by exactly one source file of each program (the program's main).
// Debian's Qt libraries are not built with ThreadSanitizer, so the
// synchronisation inside them (event posting, the painting thread pool) is
// invisible to it and shows up as races on memory that Qt hands between its
// own threads. A ThreadSanitizer build of a Qt program carries these
// suppressions itself, on top of any suppressions file it is given.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\n"
           "race:libQt6Gui.so\n"
           "race:libQt6Widgets.so\n"
           "race:libQt6Test.so\n";
}
#endif

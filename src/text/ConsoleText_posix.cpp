#include <unistd.h>

#include "text/ConsoleText.h"

namespace dp {

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

void WriteText(std::FILE* stream, std::string_view utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

void LeaveOwnConsole() {}

}  // namespace dp

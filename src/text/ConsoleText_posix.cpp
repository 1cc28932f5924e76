#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "text/ConsoleText.h"

namespace dp {

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

void WriteText(std::FILE* stream, std::string_view utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

size_t WriteTextIfReady(std::FILE* stream, std::string_view utf8, int waitMs) {
    const int fd = ::fileno(stream);
    if (fd < 0) {
        WriteText(stream, utf8);
        return utf8.size();
    }
    std::fflush(stream);  // what went before through the stream stays first
    size_t written = 0;
    while (written < utf8.size()) {
        pollfd ready{fd, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, waitMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0 || (ready.revents & POLLOUT) == 0)
            break;
        // Room for one PIPE_BUF is what a ready pipe promises: a write of
        // that much does not block.
        const size_t chunk = std::min<size_t>(utf8.size() - written, PIPE_BUF);
        const ssize_t n = ::write(fd, utf8.data() + written, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    return written;
}

void OpenMissingStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, as those below are open.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd)
            ::close(opened);
    }
}

void LeaveOwnConsole() {}

}  // namespace dp

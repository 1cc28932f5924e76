#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "file/BoundedFile.h"

namespace dp {

namespace {

FileBytes Refused(ReadRefusal refusal, int systemError = 0) {
    FileBytes read;
    read.refusal = refusal;
    read.systemError = systemError;
    return read;
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

  private:
    int m_fd;
};

// Opens a plain file within the limit, or says why not.
int OpenInput(const std::filesystem::path& path, uintmax_t maxBytes, FileBytes& read,
              struct stat& info) {
    // O_NONBLOCK: opening a FIFO without a writer returns at once, so fstat
    // can refuse it; nothing but a plain file is ever read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        read = Refused(ReadRefusal::System, errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0)
        read = Refused(ReadRefusal::System, errno);
    else if (!S_ISREG(info.st_mode))
        read = Refused(ReadRefusal::NotAFile);
    else if (static_cast<uintmax_t>(info.st_size) > maxBytes)
        read = Refused(ReadRefusal::TooLarge);
    else
        return fd;
    ::close(fd);
    return -1;
}

}  // namespace

FileBytes CheckInputFile(const std::filesystem::path& path, uintmax_t maxBytes) {
    FileBytes read;
    struct stat info {};
    const Descriptor fd(OpenInput(path, maxBytes, read, info));
    if (fd.Get() >= 0) {
        read.ok = true;
        read.permissions = static_cast<unsigned>(info.st_mode & 07777);
    }
    return read;
}

FileBytes ReadBoundedFile(const std::filesystem::path& path, uintmax_t maxBytes) {
    FileBytes refused;
    struct stat info {};
    const Descriptor fd(OpenInput(path, maxBytes, refused, info));
    if (fd.Get() < 0)
        return refused;
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);

    // The size may change while it is read (a growing file): the limit holds
    // whatever the size said.
    FileBytes read;
    read.permissions = static_cast<unsigned>(info.st_mode & 07777);
    read.bytes.resize(static_cast<size_t>(info.st_size) + 1);
    size_t done = 0;
    for (;;) {
        if (done == read.bytes.size()) {
            if (done > maxBytes)
                return Refused(ReadRefusal::TooLarge);
            read.bytes.resize(
                static_cast<size_t>(std::min<uintmax_t>(maxBytes + 1, done * 2 + 4096)));
        }
        const ssize_t n = ::read(fd.Get(), read.bytes.data() + done, read.bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Refused(ReadRefusal::System, errno);
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (done > maxBytes)
        return Refused(ReadRefusal::TooLarge);
    read.bytes.resize(done);
    read.ok = true;
    return read;
}

}  // namespace dp

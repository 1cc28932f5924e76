#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file/BoundedFile.h"
#include "file/BoundedRead.h"

namespace dp {

namespace {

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

// No bit for the group or others.
bool OwnerOnly(const struct stat& info) {
    return (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Opens a plain file within the limit, or says why not.
int OpenInput(const std::filesystem::path& path, uintmax_t maxBytes, FileBytes& read,
              struct stat& info) {
    // A socket cannot be opened at all (ENXIO), a device may do anything on
    // open: whatever the name shows to be no plain file is refused by its
    // status first.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        read = RefusedRead(ReadRefusal::NotAFile);
        return -1;
    }
    // O_NONBLOCK: opening a FIFO without a writer returns at once, so fstat
    // can refuse it; nothing but a plain file is ever read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        read = RefusedRead(ReadRefusal::System, errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0)
        read = RefusedRead(ReadRefusal::System, errno);
    else if (!S_ISREG(info.st_mode))
        read = RefusedRead(ReadRefusal::NotAFile);
    else if (static_cast<uintmax_t>(info.st_size) > maxBytes)
        read = RefusedRead(ReadRefusal::TooLarge);
    else
        return fd;
    ::close(fd);
    return -1;
}

}  // namespace

std::unique_ptr<BoundedInput> BoundedInput::Open(const std::filesystem::path& path,
                                                 uintmax_t maxBytes, FileBytes& refused) {
    struct stat info {};
    const int fd = OpenInput(path, maxBytes, refused, info);
    if (fd < 0)
        return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::unique_ptr<BoundedInput>(new BoundedInput(fd, maxBytes));
}

BoundedInput::~BoundedInput() {
    ::close(static_cast<int>(m_handle));
}

long long BoundedInput::Read(char* buffer, size_t room) {
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(m_handle), buffer, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -errno;
        m_read += static_cast<uintmax_t>(n);
        return m_read > m_maxBytes ? -EFBIG : n;
    }
}

bool BoundedInput::Rewind() {
    m_read = 0;
    return ::lseek(static_cast<int>(m_handle), 0, SEEK_SET) == 0;
}

FileBytes CheckInputFile(const std::filesystem::path& path, uintmax_t maxBytes) {
    FileBytes read;
    struct stat info {};
    const Descriptor fd(OpenInput(path, maxBytes, read, info));
    if (fd.Get() >= 0) {
        read.ok = true;
        read.ownerOnly = OwnerOnly(info);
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

    FileBytes read = ReadWithinLimit(maxBytes, static_cast<uintmax_t>(info.st_size),
                                     OwnerOnly(info), [&](char* buffer, size_t room) -> long long {
                                         for (;;) {
                                             const ssize_t n = ::read(fd.Get(), buffer, room);
                                             if (n >= 0 || errno != EINTR)
                                                 return n >= 0 ? n : -errno;
                                         }
                                     });
    // A file of the system's own that names itself plain but cannot be read
    // as one (/proc/self/pagemap) is no plain file either.
    if (read.refusal == ReadRefusal::System &&
        (read.systemError == EINVAL || read.systemError == ENXIO || read.systemError == ENODEV))
        read = RefusedRead(ReadRefusal::NotAFile);
    return read;
}

}  // namespace dp

/*
 * Takes the run lock with flock on a file opened without following a link at its name, refusing
 * anything but a plain file with one name. When another process holds the lock, the file's first
 * bytes are read back as the holder's id; otherwise the file is emptied and this process's id
 * written.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "watch/RunLock.h"

namespace dp {

struct RunLock::Handle {
    int fd = -1;
    ~Handle() {
        if (fd >= 0)
            ::close(fd);  // lets the lock go
    }
};

RunLock::Taken RunLock::Take(const std::filesystem::path& file) {
    Taken taken;
    const int fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        taken.error = errno;
        return taken;
    }
    auto handle = std::make_unique<Handle>();
    handle->fd = fd;
    // A file with another name (a hard link) would be truncated behind the
    // seller's back: left as it is, as a link at the name is (O_NOFOLLOW).
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        taken.error = errno;
        return taken;
    }
    if (!S_ISREG(info.st_mode) || info.st_nlink > 1) {
        taken.error = S_ISREG(info.st_mode) ? EMLINK : EINVAL;
        return taken;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            taken.error = errno;
            return taken;
        }
        taken.busy = true;
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        if (n > 0)
            taken.holder.assign(text, static_cast<size_t>(n));
        while (!taken.holder.empty() &&
               (taken.holder.back() == '\n' || taken.holder.back() == '\0'))
            taken.holder.pop_back();
        return taken;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first so a shorter id leaves no old digits: "99\n" written over "123456\n" would
    // read "99\n456\n".
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    taken.lock.reset(new RunLock());
    taken.lock->m_handle = std::move(handle);
    return taken;
}

RunLock::~RunLock() = default;

}  // namespace dp

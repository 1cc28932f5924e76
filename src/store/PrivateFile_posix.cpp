#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/PrivateFile.h"
#include "text/SystemErrorText.h"

namespace dp {

namespace {

std::string SystemError(const std::filesystem::path& path, int code) {
    // The path and the reason are both UTF-8 here, as the file system's names are.
    return path.string() + ": " + SystemErrorText(code);
}

// Closes a descriptor once, whatever way the function leaves.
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

}  // namespace

std::string MakePrivateFolders(const std::filesystem::path& folder) {
    std::error_code code;
    if (std::filesystem::exists(folder, code))
        return {};
    // Each folder made here is the user's alone (0700).
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return SystemError(made, errno);
    }
    return {};
}

std::string CheckPrivateFile(const std::filesystem::path& file) {
    // A link is not followed: the file itself must be the user's.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0)
        return errno == ENOENT ? std::string() : SystemError(file, errno);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        return SystemError(file, errno);
    if (!S_ISREG(info.st_mode))
        return file.string() + ": not a plain file";
    if (info.st_uid != ::geteuid())
        return file.string() + ": owned by another user";
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd.Get(), S_IRUSR | S_IWUSR) != 0)
        return SystemError(file, errno);
    return {};
}

}  // namespace dp

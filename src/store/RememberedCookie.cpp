#include "store/RememberedCookie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "text/Cp936.h"

namespace dp {

namespace {

constexpr const char* kFileName = "login-cookie";

void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

std::string SystemError(const char* what, int code) {
    return std::string(what) + ": " + std::strerror(code);
}

// Closes a descriptor once, whatever way the function leaves.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    int Close() {
        const int result = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return result;
    }

  private:
    int m_fd;
};

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::filesystem::path DefaultConfigDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "delist-planner";
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = home && *home ? std::filesystem::path(home) : ".";
    return base / ".config" / "delist-planner";
}

std::filesystem::path CookieFileIn(const std::filesystem::path& configDir) {
    return configDir / kFileName;
}

bool SaveRememberedCookie(const std::filesystem::path& file, const std::string& cookie,
                          std::string* error) {
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code code;
        if (!std::filesystem::exists(folder, code)) {
            // Each folder made here is the user's alone.
            std::filesystem::path made;
            for (const auto& part : folder) {
                made /= part;
                if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
                    SetError(error, SystemError(made.c_str(), errno));
                    return false;
                }
            }
        }
    }
    const std::filesystem::path temporary =
        file.string() + ".part-" + std::to_string(static_cast<long>(::getpid()));
    ::unlink(temporary.c_str());  // a leftover of a crashed run
    // 0600 from creation: the umask can only narrow it; O_EXCL and O_NOFOLLOW
    // refuse a file or link someone else put there.
    Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         S_IRUSR | S_IWUSR));
    if (fd.Get() < 0) {
        SetError(error, SystemError(temporary.c_str(), errno));
        return false;
    }
    const std::string text = GbkToUtf8(cookie) + "\n";
    const bool written = ::fchmod(fd.Get(), S_IRUSR | S_IWUSR) == 0 && WriteAll(fd.Get(), text) &&
                         ::fsync(fd.Get()) == 0;
    const int writeErrno = errno;
    if (fd.Close() != 0 || !written) {
        SetError(error, SystemError(temporary.c_str(), written ? errno : writeErrno));
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        SetError(error, SystemError(file.c_str(), errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

RememberedCookie LoadRememberedCookie(const std::filesystem::path& file) {
    RememberedCookie result;
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        if (errno != ENOENT) {
            result.present = true;
            result.error = SystemError(file.c_str(), errno);
        }
        return result;
    }
    result.present = true;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        result.error = SystemError(file.c_str(), errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = file.string() + ": not a plain file";
        return result;
    }
    if (info.st_uid != ::geteuid()) {
        result.error = file.string() + ": owned by another user";
        return result;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd.Get(), S_IRUSR | S_IWUSR) != 0) {
        result.error = SystemError(file.c_str(), errno);
        return result;
    }
    // A little more than the longest cookie taken, so a longer one is refused
    // as too long rather than cut.
    std::string bytes;
    char buffer[4096];
    while (bytes.size() <= kMaxCookieBytes + 16) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = SystemError(file.c_str(), errno);
            return result;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    result.text = ParseCookieText(bytes);
    return result;
}

bool ForgetRememberedCookie(const std::filesystem::path& file, std::string* error) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        SetError(error, SystemError(file.c_str(), errno));
        return false;
    }
    return true;
}

}  // namespace dp

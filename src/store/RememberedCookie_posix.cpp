/*
 * Keeps the login cookie on POSIX with direct system calls. Saving makes each missing folder with
 * mode 0700 and writes through WriteFileSafely. Loading opens the file once, then checks, narrows
 * and reads it through that one descriptor, so the file checked is the file read even if its name
 * is replaced meanwhile. Forgetting unlinks the file, and errors become UTF-8 texts naming the
 * path.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "file/SafeFile.h"
#include "store/RememberedCookie.h"
#include "text/Cp936.h"
#include "text/SystemErrorText.h"

namespace dp {

namespace {

void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

std::string SystemError(const char* what, int code) {
    // The path and the reason are both UTF-8 here, as the file system's names are.
    return std::string(what) + ": " + GbkToUtf8(SystemErrorText(code));
}

// Closes a descriptor once, whatever way the function leaves.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    // Close sets the descriptor to -1, so the destructor's later Close does nothing and nothing is
    // closed twice; it returns close's result, or 0 when already closed.
    int Close() {
        const int result = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return result;
    }

  private:
    int m_fd;
};

}  // namespace

bool SaveRememberedCookie(const std::filesystem::path& file, const std::string& cookie,
                          std::string* error) {
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code code;
        if (!std::filesystem::exists(folder, code)) {
            // Each folder made here is the user's alone.
            std::filesystem::path made;
            // The path is built one component at a time; a component that already exists (EEXIST)
            // is passed over and keeps its own mode.
            for (const auto& part : folder) {
                made /= part;
                if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
                    SetError(error, SystemError(made.c_str(), errno));
                    return false;
                }
            }
        }
    }
    // 0600 from creation, through a temporary that takes the file's name.
    const int written = WriteFileSafely(file, GbkToUtf8(cookie) + "\n", FileAccess::Private);
    if (written != 0) {
        SetError(error, SystemError(file.c_str(), written));
        return false;
    }
    return true;
}

RememberedCookie LoadRememberedCookie(const std::filesystem::path& file) {
    RememberedCookie result;
    // O_NOFOLLOW makes open fail on a symbolic link, which is reported as an error with present
    // set; O_NONBLOCK keeps open from waiting on a FIFO, which the S_ISREG check then refuses.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        // Only a missing file leaves present false with no error.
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
    // Any group or other permission bit causes the file to be narrowed to 0600 through the
    // descriptor.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd.Get(), S_IRUSR | S_IWUSR) != 0) {
        result.error = SystemError(file.c_str(), errno);
        return result;
    }
    // A little more than the longest cookie taken, so a longer one is refused
    // as too long rather than cut.
    std::string bytes;
    char buffer[4096];
    // Reads in 4096-byte chunks until end of file, retrying reads interrupted by a signal; the
    // loop stops once more than kMaxCookieBytes + 16 bytes are held, so at most that plus one
    // chunk is read.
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
    // A missing file counts as already forgotten.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        SetError(error, SystemError(file.c_str(), errno));
        return false;
    }
    return true;
}

}  // namespace dp

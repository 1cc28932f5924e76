/*
 * Replaces a file whole, so it is never left half written: the bytes go to a temporary with an
 * unguessable name beside the target, are synced, then renamed over the target, and the folder is
 * synced so that the rename reaches the disk too. Each temporary goes on the live-temporaries list
 * before it is created and comes off once it is renamed or removed, so that RemoveLiveTemporaries
 * can delete any that are left. WriteThroughPath does the same for a caller's own writer, which
 * writes into a fresh private folder. Every function gives back an errno value, or 0 on success.
 */
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "file/LiveTemporaries.h"
#include "file/SafeFile.h"

namespace dp {

namespace {

// A name part nobody can guess: 12 letters and digits from the kernel's
// random source.
std::string RandomPart() {
    // The NUL at the end is why the modulo uses sizeof minus 1: each byte picks one of 62
    // characters, so 200 % 62 = 14 gives 'O'.
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[12] = {};
    size_t got = 0;
    while (got < sizeof random) {
        // The call may fill fewer bytes than asked for, so the loop goes on from where it stopped
        // until all 12 are filled.
        const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::abort();  // no random source: no safe name either
        got += static_cast<size_t>(n);
    }
    std::string part;
    for (const unsigned char byte : random)
        part += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return part;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    // A bare name such as "a.csv" has no parent, so its temporary goes in "." rather than in an
    // empty folder path.
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes would otherwise loop forever, and errno would not say why it
            // failed.
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The rename itself reaches the disk with the folder's entry.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes, FileAccess access) {
    const std::filesystem::path folder = FolderOf(path);
    // 0600 from creation for a private file: the umask can only narrow it.
    const mode_t mode = access == FileAccess::Private ? S_IRUSR | S_IWUSR : 0666;
    std::filesystem::path temporary;
    int slot = -1;
    int fd = -1;
    // Only a name that is already taken leads to another try. Any other failure ends the call at
    // once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder / (path.filename().string() + ".part-" + RandomPart());
        // The name is listed before the open, so the file never exists on disk without being on
        // the list.
        slot = RegisterLiveTemporary(temporary, false);
        // O_EXCL and O_NOFOLLOW: never a file or a link that is already there.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            // errno is saved before UnregisterLiveTemporary can change it.
            const int error = errno;
            UnregisterLiveTemporary(slot);
            if (error != EEXIST)
                return error;
        }
    }
    if (fd < 0)
        return EEXIST;
    int error = 0;
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0)
        error = errno;
    // A failure to close counts only when nothing failed before it, so the first error is the one
    // returned.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    // After a successful rename the temporary name no longer exists, so only a failed write
    // removes it.
    if (error != 0)
        ::unlink(temporary.c_str());
    UnregisterLiveTemporary(slot);
    // The folder is synced only after a rename that succeeded, and a failed sync is not reported.
    if (error == 0)
        SyncFolder(folder);
    return error;
}

int WriteThroughPath(const std::filesystem::path& path,
                     const std::function<bool(const std::filesystem::path&)>& write) {
    const std::filesystem::path folder = FolderOf(path);
    // mkdtemp replaces the six X's in place, so pattern then holds the folder's real name.
    std::string pattern = (folder / (path.filename().string() + ".part-XXXXXX")).string();
    // mkdtemp: created 0700 under a name it makes unpredictable, never an
    // existing folder or link.
    if (!::mkdtemp(pattern.data()))
        return errno;
    const std::filesystem::path privateFolder = pattern;
    const std::filesystem::path inside = privateFolder / path.filename();
    const int folderSlot = RegisterLiveTemporary(privateFolder, true);
    const int fileSlot = RegisterLiveTemporary(inside, false);
    // A writer that returns false gives -1, which is no errno value.
    int error = write(inside) ? 0 : -1;
    if (error == 0) {
        const int fd = ::open(inside.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            error = errno;
        if (fd >= 0)
            ::close(fd);
    }
    if (error == 0 && ::rename(inside.c_str(), path.c_str()) != 0)
        error = errno;
    ::unlink(inside.c_str());
    ::rmdir(privateFolder.c_str());
    // On success the unlink and rmdir remove what is left over. The file must go before the
    // folder, because rmdir removes only an empty folder.
    UnregisterLiveTemporary(fileSlot);
    UnregisterLiveTemporary(folderSlot);
    if (error == 0)
        SyncFolder(folder);
    return error;
}

int ProbeFolderWritable(const std::filesystem::path& folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path probe = folder / (".delist-planner-probe.part-" + RandomPart());
        const int slot = RegisterLiveTemporary(probe, false);
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        // errno is read before close and unlink can overwrite it.
        const int error = fd < 0 ? errno : 0;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
        }
        UnregisterLiveTemporary(slot);
        // Success (0) or any failure other than a name that is already taken ends the probe.
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

size_t LongestWritablePath() {
    return 0;  // a name part's limit (255 bytes) is the one that bites
}

void RemoveLiveTemporaries() noexcept {
    RemoveEachLiveTemporary([](const PathChar* file) { ::unlink(file); },
                            [](const PathChar* folder) { ::rmdir(folder); });
}

}  // namespace dp

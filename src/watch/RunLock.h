#pragma once
// One watch run at a time per data folder: a lock the system holds for the
// process (flock on POSIX, LockFileEx on Windows) on a file in the folder.
// The system lets the lock go when its process ends in any way, so the lock
// file of a process that died is taken over by the next run as it stands;
// the file holds the holder's process id only to be named in the refusal.
// The file is never used through a link at its name or when it has another
// name (a hard link): writing the id would change the file behind it.
#include <filesystem>
#include <memory>
#include <string>

namespace dp {

class RunLock {
  public:
    struct Taken {
        std::unique_ptr<RunLock> lock;  // null when not taken
        bool busy = false;              // another process holds it
        std::string holder;             // the holder's process id as it wrote it, when busy
        int error = 0;  // the system's error when the file could not be used (ELOOP: a link,
                        // EMLINK: other names)
    };
    static Taken Take(const std::filesystem::path& file);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

  private:
    RunLock() = default;
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// The lock file in a data folder.
std::filesystem::path RunLockFileIn(const std::filesystem::path& dataDir);

}  // namespace dp

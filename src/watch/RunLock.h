#pragma once
// One watch run at a time per data folder: a lock the system holds for the
// process (flock on POSIX, LockFileEx on Windows) on a file in the folder.
// The system lets the lock go when its process ends in any way, so the lock
// file of a process that died is taken over by the next run as it stands;
// the file holds the holder's process id only to be named in the refusal.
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
        int error = 0;                  // the system's error when the file could not be used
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

/*
 * Gives the lock file's path: watch.lock inside the data folder.
 */
#include "watch/RunLock.h"

namespace dp {

std::filesystem::path RunLockFileIn(const std::filesystem::path& dataDir) {
    return dataDir / "watch.lock";
}

}  // namespace dp

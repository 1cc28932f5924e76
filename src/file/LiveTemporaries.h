#pragma once

#include <filesystem>

namespace dp {

// The temporaries being written, so RemoveLiveTemporaries can take them away
// when the process is stopped: a fixed table, since that runs in a signal
// handler or while the process ends, where nothing may allocate or lock.
using PathChar = std::filesystem::path::value_type;

// The slot of a path, or -1 when the table is full or the path too long (it
// is then written all the same, only not removed on a stop).
int RegisterLiveTemporary(const std::filesystem::path& path, bool folder) noexcept;
void UnregisterLiveTemporary(int slot) noexcept;

// Calls remove for every live file, then for every live folder, so the
// folders are empty when their turn comes.
void RemoveEachLiveTemporary(void (*removeFile)(const PathChar*),
                             void (*removeFolder)(const PathChar*)) noexcept;

}  // namespace dp

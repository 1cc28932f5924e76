/*
 * A fixed table of 32 slots records paths being written, so a stop can remove them without
 * allocating or locking. Register claims a free slot atomically, copies the path and then marks
 * the slot live. Unregister frees it, and RemoveEach passes each live path to the given callbacks,
 * files before folders.
 */
#include "file/LiveTemporaries.h"

#include <atomic>
#include <cstring>

namespace dp {

namespace {

// A slot is 0 (free), 2 (being filled) or 1 (live).
constexpr size_t kMaxPath = 4096;
struct LiveTemporary {
    // Claiming 0→2 by compare-exchange, copying, and only then storing 1 means a handler that sees
    // 1 never reads a half-copied path.
    std::atomic<int> state{0};
    bool folder = false;
    PathChar path[kMaxPath] = {};
};
constexpr int kLiveSlots = 32;
LiveTemporary g_live[kLiveSlots];

}  // namespace

int RegisterLiveTemporary(const std::filesystem::path& path, bool folder) noexcept {
    const size_t length = path.native().size();
    // The copy includes the terminator, so a path of 4096 units or more does not fit.
    if (length >= kMaxPath)
        return -1;
    for (int i = 0; i < kLiveSlots; ++i) {
        int free = 0;
        // A failed compare-exchange overwrites free with the slot's state; it is declared inside
        // the loop so each try starts at 0.
        if (!g_live[i].state.compare_exchange_strong(free, 2))
            continue;
        std::memcpy(g_live[i].path, path.c_str(), (length + 1) * sizeof(PathChar));
        g_live[i].folder = folder;
        g_live[i].state.store(1);
        return i;
    }
    return -1;
}

void UnregisterLiveTemporary(int slot) noexcept {
    // A slot of -1 is ignored, so a caller can pass on a failed registration's result as it is.
    if (slot >= 0)
        g_live[slot].state.store(0);
}

void RemoveEachLiveTemporary(void (*removeFile)(const PathChar*),
                             void (*removeFolder)(const PathChar*)) noexcept {
    // The first pass removes files and the second removes folders.
    for (const bool folders : {false, true}) {
        for (const LiveTemporary& live : g_live) {
            if (live.state.load() != 1 || live.folder != folders)
                continue;
            (folders ? removeFolder : removeFile)(live.path);
        }
    }
}

}  // namespace dp

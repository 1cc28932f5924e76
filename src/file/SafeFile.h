#pragma once
// The one way the tool writes a file: the bytes go into a new temporary in
// the destination's folder, created exclusively under a name nobody can
// predict and never through a link, are synced, and only then take the
// destination's name. A failure leaves the earlier file as it was and removes
// the temporary.
#include <filesystem>
#include <functional>
#include <string_view>

namespace dp {

enum class FileAccess {
    Shared,   // as the umask allows (0666 & ~umask)
    Private,  // the user's alone (0600) from the moment it exists
};

// 0 when written, else the errno of the step that failed.
int WriteFileSafely(const std::filesystem::path& path, std::string_view bytes,
                    FileAccess access = FileAccess::Shared);

// For a library that can only write to a path it opens itself: `write` gets
// a path inside a new private folder (0700) beside `path`, so nobody else can
// plant anything there; what it wrote there takes `path`'s name when it
// returns true. 0 when written; -1 when `write` returned false; else the
// errno of the step that failed. The private folder is removed in any case.
int WriteThroughPath(const std::filesystem::path& path,
                     const std::function<bool(const std::filesystem::path&)>& write);

// Whether a file can be written into `folder`: a new temporary of a name
// nobody can predict is made exclusively there and removed at once, so no
// name the seller owns is touched. 0 when it could be made, else the errno.
int ProbeFolderWritable(const std::filesystem::path& folder);

// The longest path (in the platform's characters) the safe writer can write
// to, its temporary's name included; 0 when the platform sets no such limit.
size_t LongestWritablePath();

// Removes the temporaries that are being written at this moment. Safe to
// call from a signal handler (before the process ends at once).
void RemoveLiveTemporaries() noexcept;

}  // namespace dp

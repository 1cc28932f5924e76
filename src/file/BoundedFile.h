#pragma once
// Reading a whole input file with its limit known before anything is
// allocated: at most limit + 1 bytes are read, and a file past its limit is
// refused, not cut. Only a plain file is read; a folder, a FIFO or a device
// is refused at once, without a read that could block or never end.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "file/ByteSource.h"

namespace dp {

// Limits of the tool's input files.
constexpr uintmax_t kMaxCookieFileBytes = uintmax_t{32} << 10;
constexpr uintmax_t kMaxKeywordsFileBytes = uintmax_t{1} << 20;
constexpr uintmax_t kMaxOwnItemsTextFileBytes = uintmax_t{1} << 20;
constexpr uintmax_t kMaxCsvFileBytes = uintmax_t{64} << 20;
constexpr uintmax_t kMaxWorkbookFileBytes = uintmax_t{64} << 20;

enum class ReadRefusal {
    None,
    NotAFile,  // a folder, a FIFO, a device or a socket
    TooLarge,  // more bytes than the limit
    System,    // the system refused: see systemError
};

struct FileBytes {
    bool ok = false;
    std::string bytes;
    ReadRefusal refusal = ReadRefusal::None;
    int systemError = 0;  // errno of the failed step, for System
    // Only the file's owner may read or write it. A file that others may
    // read is told on POSIX by its mode; Windows tells it by an access list,
    // which is not read here, so there every file is told as the owner's.
    bool ownerOnly = true;
};

FileBytes ReadBoundedFile(const std::filesystem::path& path, uintmax_t maxBytes);

// The same checks without reading, for a file a library opens itself (a
// workbook): ok with no bytes when it is a plain file within the limit.
FileBytes CheckInputFile(const std::filesystem::path& path, uintmax_t maxBytes);

// A plain input file read piece by piece, so a reader holds only what it
// keeps: the same checks as ReadBoundedFile on opening, and a read past the
// limit (a file that grew) fails with EFBIG.
class BoundedInput final : public ByteSource {
  public:
    // Null, with the reason in `refused`, when the file is no plain file
    // within the limit or cannot be opened.
    static std::unique_ptr<BoundedInput> Open(const std::filesystem::path& path, uintmax_t maxBytes,
                                              FileBytes& refused);
    ~BoundedInput() override;
    BoundedInput(const BoundedInput&) = delete;
    BoundedInput& operator=(const BoundedInput&) = delete;

    long long Read(char* buffer, size_t room) override;
    bool Rewind() override;

  private:
    BoundedInput(intptr_t handle, uintmax_t maxBytes) : m_handle(handle), m_maxBytes(maxBytes) {}
    intptr_t m_handle;  // the descriptor or the handle
    uintmax_t m_maxBytes;
    uintmax_t m_read = 0;
};

// A read of a BoundedInput that failed part way, given its errno: a file
// that grew past its limit (EFBIG), else the system's error.
FileBytes FailedRead(int systemError);

// A limit as people read it: "32 KiB", "1 MiB", "64 MiB".
std::string LimitText(uintmax_t bytes);

// Why a file was not read, naming the limit where it was the limit;
// the caller names the file.
std::string ReadRefusalText(const FileBytes& read, uintmax_t maxBytes);

}  // namespace dp

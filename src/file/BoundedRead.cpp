/*
 * Builds refusals and reads an opened file through a callback, growing its buffer but never past
 * maxBytes + 1 bytes.
 */
#include "file/BoundedRead.h"

#include <algorithm>

namespace dp {

FileBytes RefusedRead(ReadRefusal refusal, int systemError) {
    FileBytes read;
    read.refusal = refusal;
    read.systemError = systemError;
    return read;
}

FileBytes ReadWithinLimit(uintmax_t maxBytes, uintmax_t sizeHint, bool ownerOnly,
                          const std::function<long long(char* buffer, size_t room)>& readSome) {
    FileBytes read;
    read.ownerOnly = ownerOnly;
    // The opening size is the hint capped at the limit, plus one byte, so filling that spare byte
    // shows the file grew. With max 1024 and hint 100, the buffer starts at 101.
    read.bytes.resize(static_cast<size_t>(std::min(sizeHint, maxBytes)) + 1);
    size_t done = 0;
    for (;;) {
        // When the buffer is full, a count already past the limit is refused; otherwise the buffer
        // grows to done * 2 + 4096, capped at max + 1. For example, with done 101 it becomes
        // min(1025, 4298) = 1025, and a full 1025 then fails the check.
        if (done == read.bytes.size()) {
            if (done > maxBytes)
                return RefusedRead(ReadRefusal::TooLarge);
            read.bytes.resize(
                static_cast<size_t>(std::min<uintmax_t>(maxBytes + 1, done * 2 + 4096)));
        }
        const long long n = readSome(read.bytes.data() + done, read.bytes.size() - done);
        if (n < 0)
            return RefusedRead(ReadRefusal::System, static_cast<int>(-n));
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    // This catches a read that ended past the limit without another trip through the full-buffer
    // check.
    if (done > maxBytes)
        return RefusedRead(ReadRefusal::TooLarge);
    read.bytes.resize(done);
    read.ok = true;
    return read;
}

}  // namespace dp

#pragma once

#include <cstdint>
#include <functional>

#include "file/BoundedFile.h"

namespace dp {

FileBytes RefusedRead(ReadRefusal refusal, int systemError = 0);

// Reads an opened plain file to its end, never holding more than maxBytes
// plus one byte: the size it had when opened is only a hint, since a file
// may grow while it is read. readSome fills up to room bytes and returns how
// many it read, 0 at the end, or minus an errno value.
FileBytes ReadWithinLimit(uintmax_t maxBytes, uintmax_t sizeHint, bool ownerOnly,
                          const std::function<long long(char* buffer, size_t room)>& readSome);

}  // namespace dp

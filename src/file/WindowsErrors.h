#pragma once

namespace dp {

// The errno value closest to a Windows error code (a DWORD), so callers word
// a failure as they do on every platform.
int ErrnoOfWindowsError(unsigned long error);

}  // namespace dp

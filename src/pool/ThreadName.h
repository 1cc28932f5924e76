#pragma once
// Names the calling thread, so a look at the process (a debugger, top -H,
// the tests) can tell the tool's threads apart: pthread_setname_np here
// (ThreadName_posix.cpp), SetThreadDescription on Windows
// (ThreadName_windows.cpp). Names are short ASCII ("dp-pool").

namespace dp {

void NameThisThread(const char* name);

}  // namespace dp

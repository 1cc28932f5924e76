#pragma once
// The program's face on the desktop: the window icon, and the id that ties
// its windows to the desktop entry (the entry, the icon and the AppStream
// metadata share it).

namespace dp::app {

// Call once the application object exists.
void SetAppIdentity();

}  // namespace dp::app

// Caps Lock and Num Lock of an X server through XKB, kept apart from the Qt
// sources because Xlib's macros clash with Qt's names. libX11 is loaded
// when first needed; without it every call answers false.
#pragma once

namespace qm::platform::ui::detail {

bool ReadDisplayLocks(const char* displayName, bool& capsLock, bool& numLock);
bool SetDisplayLock(const char* displayName, bool capsLock, bool on);
// The same on the program's own connection to $DISPLAY, opened once.
bool ReadProgramDisplayLocks(bool& capsLock, bool& numLock);
bool ToggleProgramDisplayLock(bool capsLock);

}  // namespace qm::platform::ui::detail

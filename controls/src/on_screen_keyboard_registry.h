// The keyboards of the process and the one application-wide key watcher
// that repaints them when any key goes down or up, whoever sent it.
#pragma once

class COCTRLPOnScreenKeyboard;

namespace qm::controls::osk {

void RegisterKeyboard(COCTRLPOnScreenKeyboard* keyboard);
void UnregisterKeyboard(COCTRLPOnScreenKeyboard* keyboard);
// Puts the watcher on the application once one exists; later calls do
// nothing. It stays until the application ends.
void InstallKeyWatcher();
// Invalidates, without erasing, every registered keyboard with live
// updates whose window exists (what the watcher does per key event).
void RepaintRegisteredKeyboards();

}  // namespace qm::controls::osk

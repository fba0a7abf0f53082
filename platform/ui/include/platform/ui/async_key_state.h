// GetAsyncKeyState for the Esc key: Windows reads the keyboard itself, here an
// application-wide key filter latches every Esc press the UI thread delivers.
// The latch is one atomic, so loops on any thread may read and clear it.
#pragma once

#include "platform/win_types.h"

// For VK_ESCAPE: bit 0 set when Esc was pressed since the previous call (the
// call clears it), bit 15 while the key is down. Other keys answer 0.
SHORT GetAsyncKeyState(int virtualKey);

namespace qm::platform::ui {

// Puts the key filter on the application (once; later calls do nothing).
// GetAsyncKeyState does it on its first call from the UI thread; programs
// call it at start so that a press before the first loop is latched too.
void InstallKeyStateLatch();
// Latches an Esc press as the filter would (tests, scripted input).
void LatchEscapePress();

}  // namespace qm::platform::ui

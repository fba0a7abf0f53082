// Running the UI thread's queue from inside a long operation.
#pragma once

namespace qm::platform::ui {

// Handles what is waiting on the UI thread (posted and sent messages,
// input, timers) without painting: pending paints stay pending and run when
// the event loop next gets control. Handlers may run re-entrantly.
void PumpMessagesWithoutPainting();

// The UI thread's message loop (the main program's CWinApp::Run): handles
// messages until PostQuitMessage on the UI thread, and returns its exit
// code. Makes the application when there is none; UI thread only (-1
// elsewhere).
int RunMessageLoop();

}  // namespace qm::platform::ui

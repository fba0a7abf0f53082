// Running the UI thread's queue from inside a long operation.
#pragma once

namespace qm::platform::ui {

// Handles what is waiting on the UI thread (posted and sent messages,
// input, timers) without painting: pending paints stay pending and run when
// the event loop next gets control. Handlers may run re-entrantly.
void PumpMessagesWithoutPainting();

}  // namespace qm::platform::ui

// A modal window comes above every window it blocks. A window manager keeps
// the stay-on-top windows in a layer above all others, so while one of the
// program's windows stays on top (the capture messages panel does), a modal
// window shown without the same hint opens under it: the operator can
// neither see nor answer it, and the window above is blocked by it too.
// UI thread only.
#pragma once

class QWidget;

namespace qm::platform::ui {

// Call before the modal window shows, or while it shows: when another
// visible window of the program stays on top, the modal window is given the
// same place (a window of the UI layer through SetWindowPos, so that the
// layer's z-order agrees). True when it was moved into the stay-on-top band.
bool KeepModalAboveStayOnTopWindows(QWidget* modal);

}  // namespace qm::platform::ui

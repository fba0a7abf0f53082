// A copy of this layer inside a binary (a plug-in) loaded where another copy
// already made the process's Qt application and put up the window-system
// record: this copy becomes the record's guest (private). Its windows take
// their handles from the record's table, where each is a procedure window
// whose messages come back to this copy, so a handle names one window in the
// whole process; a handle of the record's own windows is met through a
// stand-in window over the record's widget (an owner for dialogs); message
// boxes, posts and sends to such handles go through the record. A guest
// never replaces the record.
#pragma once

#include "platform/window_resolver.h"

class CWnd;

namespace qm::platform::ui::detail {

// This copy's own record (window_resolver.cpp).
const WindowResolver* OwnWindowResolver();
// The record of the copy that made the application when this copy is its
// guest; null when this copy made it or there is none.
const WindowResolver* HostWindowSystem();

// A new handle from the host's table for a window of this copy, null when
// this copy is no guest (its own table serves then). Called outside the
// table's lock: the host's creation messages reach this copy.
HWND TakeHostHandle();
// Gives a handle TakeHostHandle handed out back to the host; nothing for
// other handles. Outside the table's lock.
void ReleaseHostHandle(HWND handle);
// The stand-in for a live window of the host (UI thread), null for a handle
// the host does not know or when this copy is no guest.
CWnd* HostWindow(HWND handle);
// The host's answer for handles outside this copy's table.
bool IsHostWindow(HWND handle);
bool PostToHost(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendToHost(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// The host's message box (its hook answers in tests); false when there is no host.
bool HostMessageBox(HWND owner, const char* text, const char* caption, UINT type, int* answer);

}  // namespace qm::platform::ui::detail

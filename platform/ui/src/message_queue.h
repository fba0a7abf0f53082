// The window-handle table and the UI thread's message queue (private).
#pragma once

#include <memory>

#include "platform/ui/win_messages.h"

class CWnd;
class QObject;

namespace qm::platform::ui::detail {

// Hands out a handle never used before for the window.
HWND RegisterWindow(CWnd* window);
// After this the handle names no window: posts to it fail, queued messages
// for it are dropped.
void UnregisterWindow(HWND handle);
CWnd* LookUpWindow(HWND handle);  // UI thread only
bool IsLiveWindow(HWND handle);   // any thread

// Queues a message for the UI thread; false when the handle names no window
// or there is no application.
bool Post(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// From another thread: runs the message on the UI thread and waits for its
// result; 0 when the window is gone before it runs.
LRESULT SendFromOtherThread(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// Made on the UI thread with the application.
void CreateDispatcher();
// Number of queued messages not handled yet.
size_t PendingMessages();

}  // namespace qm::platform::ui::detail

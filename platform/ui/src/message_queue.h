// The window-handle table and the UI thread's message queue (private).
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/posted_messages.h"

class CWnd;
class QObject;

namespace qm::platform::ui::detail {

// Hands out a handle never used before for the window.
HWND RegisterWindow(CWnd* window);
// After this the handle names no window: posts to it fail, queued messages
// for it are dropped.
void UnregisterWindow(HWND handle);
// A window of this copy, or the stand-in of a host window when this copy
// is a guest (guest_layer.h).
CWnd* LookUpWindow(HWND handle);  // UI thread only
// Windows of this copy only.
CWnd* LookUpOwnWindow(HWND handle);
bool IsLiveWindow(HWND handle);   // any thread

// Queues a message for the UI thread; false when the handle names no window
// or there is no application (nothing runs then). A null handle makes it a
// thread message of the UI thread, for the thread message handler. Once
// queued, onDropped runs if the message is never delivered.
bool Post(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, DropAction onDropped = {});
// From another thread: runs the message on the UI thread and waits for its
// result; 0 when the window is gone before it runs.
LRESULT SendFromOtherThread(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// Made on the UI thread with the application; goes with it.
void CreateDispatcher();
// The UI thread's id while there is a dispatcher, else 0.
DWORD UiThreadId();
// Hands a thread message of the UI thread to its handler; true when taken.
bool DeliverUiThreadMessage(const MSG& msg);
// Milliseconds of the steady clock, for MSG::time.
DWORD MessageTime();
// Stores this layer's window resolver in the application (once it exists),
// so that code not linking this layer reads its windows through it.
void RegisterWindowResolver();
// Ends RunMessageLoop with the code once what is queued now is handled.
void QuitUiLoop(int exitCode);
// Number of queued messages not handled yet.
size_t PendingMessages();
// While one lives, WM_QUIT of the UI thread (QuitUiLoop) goes to its
// handler instead of ending the application's loop: a modal loop of the
// dialog manager takes the quit, as GetMessage takes it.
class QuitHandlerScope {
public:
    explicit QuitHandlerScope(std::function<void(int)> handler);
    ~QuitHandlerScope();
    QuitHandlerScope(const QuitHandlerScope&) = delete;
    QuitHandlerScope& operator=(const QuitHandlerScope&) = delete;
};
// Handles the messages queued now (and those their handlers post, a few
// rounds deep), painting included.
void HandleQueuedMessages();
// The pump's rounds; paint false holds the paints back until after.
void PumpMessagesWithoutPaintingRounds(int rounds, bool paint);

}  // namespace qm::platform::ui::detail

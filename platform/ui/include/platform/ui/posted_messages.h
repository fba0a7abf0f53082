// Posted messages beyond the plain window post: posts that carry owned data
// with an action that frees it when the message is never handled, and
// thread messages (PostThreadMessage, GetMessage, PeekMessage) for threads
// that run their own loop and for the UI thread. No Qt here.
#pragma once

#include <functional>

#include "platform/ui/win_messages.h"

// MSG is the platform core's (win_messages.h).

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// A thread id that names no thread with a message queue.
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;

// Queues the message for the thread. A thread has a queue from its first
// GetMessage or PeekMessage on (PeekMessage with PM_NOREMOVE makes it
// without waiting) until it ends; FALSE with ERROR_INVALID_THREAD_ID for a
// thread without one, and the poster keeps what the parameters point at.
// The UI thread always has one once the application exists: its thread
// messages reach the handler of qm::platform::ui::SetThreadMessageHandler.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// For threads other than the UI thread (whose queue the Qt event loop
// runs; there both fail with ERROR_NOT_SUPPORTED). The window filter is
// null or (HWND)-1: such a thread owns no windows, so any other handle
// fails with ERROR_INVALID_WINDOW_HANDLE. The range filter takes messages
// from filterMin to filterMax, all of them when both are 0; WM_QUIT is
// taken whatever the range. Messages come in posting order.
//
// Waits for a message: TRUE, 0 for WM_QUIT (its WPARAM is the exit code),
// -1 on failure.
BOOL GetMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
// Ends the calling thread's message loop. On a thread with its own loop,
// GetMessage gives WM_QUIT (WPARAM the exit code) once no other message
// matches, and PeekMessage gives it then too; the thread gets a queue if it
// had none. On the UI thread it ends qm::platform::ui::RunMessageLoop, which
// returns the exit code, after the messages queued before it are handled.
void PostQuitMessage(int exitCode);
// Does not wait: TRUE with the message (taken off the queue with
// PM_REMOVE, left at its place with PM_NOREMOVE), FALSE when none matches.
BOOL PeekMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);

namespace qm::platform::ui {

// Runs at most once, on whichever thread finds that the message cannot be
// handled.
using DropAction = std::function<void()>;

// PostMessage and PostThreadMessage for messages whose parameters own
// data. When the post fails (FALSE) nothing runs and the poster still owns
// the data, as with the plain post. Once queued, onDropped runs exactly once
// if, and only if, the message is never delivered: its window is destroyed
// before it is handled, the UI thread's thread message finds no handler
// that takes it, the receiving thread ends first, or the application and
// its queue go away. A delivered message never runs it: the receiver owns
// the data then.
BOOL PostMessageOwned(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DropAction onDropped);
BOOL PostThreadMessageOwned(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam, DropAction onDropped);

// SendNotifyMessage for messages whose parameters own data. Windows live on
// the UI thread: called there, the window handles the message before the
// call returns (TRUE), and a window that does not exist gives FALSE with
// ERROR_INVALID_WINDOW_HANDLE; onDropped never runs on that thread, the
// receiver or, on failure, the caller owns the data. From any other thread
// the message is posted as PostMessageOwned posts it and the call returns at
// once, so the data of a message whose window goes before handling it is
// released by onDropped, never leaked. One thread's messages to one window
// arrive in the order sent.
BOOL SendNotifyMessageOwned(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DropAction onDropped);

// The UI thread's thread messages (PostThreadMessage to its id, and
// PostMessage with a null window) reach this handler on the UI thread, in
// posting order among all the messages posted there, as an MFC
// application's PreTranslateMessage sees them. TRUE: handled, the handler
// owns what the message carries; FALSE, or no handler: the message is
// dropped (and a release action runs). An empty handler removes it.
using ThreadMessageHandler = std::function<BOOL(const MSG& msg)>;
void SetThreadMessageHandler(ThreadMessageHandler handler);

}  // namespace qm::platform::ui

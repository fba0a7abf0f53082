// Window types and message numbers are the platform core's, so that binaries
// without the UI layer (KoLib) speak the same messages; the calls that reach
// windows are this layer's.
#pragma once

#include "platform/win_messages.h"

// Sent and posted messages that name a window handle; the handle need not
// belong to an object the caller knows. PostMessage fails with
// ERROR_INVALID_WINDOW_HANDLE when the window no longer exists, so the caller
// still owns whatever the parameters point at. A null handle posts a thread
// message to the UI thread (posted_messages.h says who receives it).
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND window);

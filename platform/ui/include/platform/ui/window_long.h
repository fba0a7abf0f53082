// GetWindowLongPtr / SetWindowLongPtr: a window's control id, its user data
// (a value the window's creator attaches to it), its procedure, its styles
// and its extra bytes (byte offsets from 0: the cbWndExtra of
// its class, DLGWINDOWEXTRA for a dialog of the dialog manager). UI thread
// only, as the windows are.
#pragma once

#include "platform/win_types.h"
#include "platform/ui/win_messages.h"

constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_ID = GWLP_ID;
constexpr int GWL_USERDATA = GWLP_USERDATA;
constexpr DWORD ERROR_INVALID_INDEX = 1413;

// 0 with ERROR_INVALID_WINDOW_HANDLE for a handle that names no live window,
// with ERROR_INVALID_INDEX for any other index (an extra-byte slot beyond
// the window's extra bytes). User data and extra bytes are 0 until set.
// GWLP_WNDPROC gives the procedure to hand to CallWindowProc.
LONG_PTR GetWindowLongPtr(HWND window, int index);
// The previous value (0 and the same errors on failure). The user data
// goes with its window. A new GWLP_WNDPROC receives every message sent or
// posted to the window from then on, WM_NCDESTROY included. A new GWL_STYLE
// or GWL_EXSTYLE is the window's style (WS_VISIBLE and WS_DISABLED show and
// enable it); the window then gets WM_STYLECHANGED with the index and a
// STYLESTRUCT of the old and new styles.
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);

// GetWindowLongPtr / SetWindowLongPtr for the two values code of this
// system reads from any window: its control id and its user data (a value
// the window's creator attaches to it). UI thread only, as the windows are.
#pragma once

#include "platform/win_types.h"
#include "platform/ui/win_messages.h"

constexpr int GWLP_ID = -12;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_ID = GWLP_ID;
constexpr int GWL_USERDATA = GWLP_USERDATA;
constexpr DWORD ERROR_INVALID_INDEX = 1413;

// 0 with ERROR_INVALID_WINDOW_HANDLE for a handle that names no live window,
// with ERROR_INVALID_INDEX for any other index. User data is 0 until set.
LONG_PTR GetWindowLongPtr(HWND window, int index);
// The previous value (0 and the same errors on failure). The user data
// goes with its window.
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);

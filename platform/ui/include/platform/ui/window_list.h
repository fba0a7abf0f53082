// The windows of this process in z-order, reached as with USER: the
// top-level windows (topmost first; a window comes to the front when it is
// shown, activated or raised, or as SetWindowPos places it) and, inside each
// window, its children (top first: creation order until SetWindowPos moves
// one; the Tab key follows the same order). Other programs' windows are not
// in the lists. UI thread only.
#pragma once

#include "platform/afx.h"
#include "platform/ui/win_messages.h"

// GetWindow's relations.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;  // the next window down the z-order
constexpr UINT GW_HWNDPREV = 3;  // the next window up
constexpr UINT GW_OWNER = 4;     // a top-level window's owner
constexpr UINT GW_CHILD = 5;     // the top child

using WNDENUMPROC = BOOL (*)(HWND window, LPARAM lParam);

// Calls the function for each top-level window, hidden ones too, topmost
// first, until it returns FALSE (then FALSE). Windows made or destroyed by
// the function do not disturb the walk.
BOOL EnumWindows(WNDENUMPROC function, LPARAM lParam);
// The top child of the window; null for none. With no window, the topmost
// top-level window.
HWND GetTopWindow(HWND window);
// The window in that relation to the given one; null when there is none.
HWND GetWindow(HWND window, UINT relation);
// The deepest window at the screen point: the topmost visible top-level
// window whose rectangle holds it, then, level by level, the visible and
// enabled child shown on top there. Null outside all our windows.
HWND WindowFromPoint(POINT point);

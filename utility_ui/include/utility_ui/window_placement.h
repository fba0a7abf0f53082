// Keeping windows on the screen, saving and restoring their placement,
// laying a window along a control's edge and setting the tab order of
// dialog items. Rectangles are in screen pixels unless said otherwise.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "platform/ui/win_messages.h"

// The placement record of Windows, kept byte for byte so it can be stored
// (registry values, settings files). Length 0 stands for no placement.
struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

constexpr UINT WPF_SETMINPOSITION = 0x0001;
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

// The area is the virtual screen, without the task bars when asked.
void OSPFitRectToMonitor(RECT& rect, const SIZE* minimum, BOOL withoutTaskBar);
// The same with the area of the window's monitor.
void OSPFitRectToWindowMonitor(HWND window, RECT& rect, const SIZE* minimum);
void OSPClipRectToScreen(RECT& rect, BOOL withoutTaskBar);
// Maximised, or moved and sized to its whole monitor.
void OSPShowOnMonitor(HWND window, BOOL maximise);

// A zeroed record for a window that is not live; a minimised window leaves
// the record as it was. Flags: WPF_RESTORETOMAXIMIZED when maximised, else 0.
// The normal position is in screen coordinates for a top-level window and in
// its parent's client coordinates for a child.
void OSPGetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
// FALSE for a window that is not live or a zero-length record; the normal
// position is first fitted to the virtual screen.
BOOL OSPSetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
BOOL OSPCopyWindowPlacement(HWND source, HWND target);
// The work area (the screen without its task bars) of the screen the
// rectangle covers most, or of the screen nearest to it when it covers none,
// as when it was saved on a screen since unplugged. Empty without screens.
CRect OSPGetWorkAreaOfRect(const RECT& rect);
// Puts back a window rectangle saved when the window last closed, onto the
// screens there are now: moved onto the work area of its screen
// (OSPGetWorkAreaOfRect), enlarged to the minimum size and shrunk to the
// work area where it does not fit, then applied without activating the
// window; insertAfter names its place in the Z order (HWND_TOPMOST), null
// keeps it. FALSE, and nothing changed, for an empty rectangle (nothing
// saved yet) or a window that is not live.
BOOL OSPRestoreWindowRect(HWND window, const RECT& saved, const SIZE* minimum = nullptr, HWND insertAfter = nullptr);
// The same for a saved placement record: its normal position fitted onto the
// work area of its screen, then applied (OSPSetWindowPlacement). FALSE for a
// zero-length record (nothing saved yet) or a window that is not live.
BOOL OSPRestoreWindowPlacement(HWND window, const WINDOWPLACEMENT& saved);
// Top-left corner to (x, y), then fitted to the virtual screen.
void OSPMoveWindowOnScreen(HWND window, int x, int y);

// The window inside the control's client area along its right edge (full
// height, own width) or its bottom edge (full width, own height).
void OSPAlignWindowRight(HWND control, HWND window);
void OSPAlignWindowBottom(HWND control, HWND window);

// The item's window rectangle in the window's client coordinates; zeros when there is no such item.
void OSPGetDlgItemRect(RECT* rect, HWND window, int id);
// Stacks the listed items (ids ending with 0) from the top of the z-order
// down, which is also their tab order; stops at the first id without an item.
void OSPSetDlgItemZOrder(HWND dialog, int firstId, ...);
void OSPSetWindowZOrder(const CArray<HWND>& windows);

// Screen, monitor and input settings the way USER reports them, over Qt's
// screens and style.
#pragma once

#include "platform/ui/win_messages.h"

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
// The frame of a dialog (captioned, not sizable), across and down.
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
constexpr int SM_MOUSEWHEELPRESENT = 75;

constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
// The wheel setting that scrolls by pages.
constexpr UINT WHEEL_PAGESCROLL = 0xFFFFFFFFu;

// 0 for an index it does not know.
int GetSystemMetrics(int index);
// SPI_GETWORKAREA fills a RECT, SPI_GETWHEELSCROLLLINES a UINT.
BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT winIni);
UINT GetDoubleClickTime();

struct HMONITOR__;
using HMONITOR = HMONITOR__*;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
static_assert(sizeof(MONITORINFO) == 40);
using LPMONITORINFO = MONITORINFO*;

HMONITOR MonitorFromWindow(HWND window, DWORD flags);
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, LPMONITORINFO info);

// The screen position of the last message the UI thread took from the
// queue, x in the low and y in the high 16 bits.
DWORD GetMessagePos();
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);

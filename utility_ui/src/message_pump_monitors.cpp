#include "utility_ui/message_pump_monitors.h"

#include <algorithm>
#include <climits>

int OSPGetMonitorCount()
{
    const int count = GetSystemMetrics(SM_CMONITORS);
    return count < 0 ? 1 : count;
}

void OSPGetVirtualScreenRect(CRect& rect, BOOL withoutTaskBar)
{
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (left == 0 && top == 0 && width == 0 && height == 0) {
        rect.SetRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        return;
    }
    if (withoutTaskBar) {
        RECT work{0, 0, 0, 0};
        if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) {
            width -= GetSystemMetrics(SM_CXSCREEN) - (work.right - work.left);
            height -= GetSystemMetrics(SM_CYSCREEN) - (work.bottom - work.top);
        }
    }
    rect.SetRect(left, top, left + width, top + height);
}

CRect OSPGetMonitorRect(CRect& rect, HWND window)
{
    rect.SetRectEmpty();
    MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
    if (HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST); monitor && GetMonitorInfo(monitor, &info))
        rect = info.rcMonitor;
    return rect;
}

int OSPGetMonitorList(std::vector<MONITORINFO>* list, BOOL normalise)
{
    if (!list)
        return OSPGetMonitorCount();
    list->clear();
    CRect screen;
    OSPGetVirtualScreenRect(screen, FALSE);
    for (int x = screen.left; x <= screen.right; x += 250)
        for (int y = screen.top; y <= screen.bottom; y += 250) {
            const RECT probe{x, y, x + 250, y + 250};
            MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
            HMONITOR monitor = MonitorFromRect(&probe, MONITOR_DEFAULTTONEAREST);
            if (!monitor || !GetMonitorInfo(monitor, &info))
                continue;
            const bool known = std::any_of(list->begin(), list->end(), [&](const MONITORINFO& m) {
                return CRect(m.rcMonitor) == info.rcMonitor;
            });
            if (!known)
                list->push_back(info);
        }
    if (normalise)
        OSPNormalizeMonitorList(*list);
    return static_cast<int>(list->size());
}

int OSPNormalizeMonitorList(std::vector<MONITORINFO>& list)
{
    if (list.empty())
        return 0;
    int left = INT_MAX, top = INT_MAX;
    for (const MONITORINFO& m : list) {
        left = std::min<int>(left, m.rcMonitor.left);
        top = std::min<int>(top, m.rcMonitor.top);
    }
    for (MONITORINFO& m : list) {
        for (RECT* r : {&m.rcMonitor, &m.rcWork}) {
            r->left -= left;
            r->right -= left;
            r->top -= top;
            r->bottom -= top;
        }
    }
    return -left;
}

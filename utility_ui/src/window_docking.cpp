#include "utility_ui/window_docking.h"

#include <algorithm>

#include "platform/ui/system_metrics.h"
#include "platform/ui/wnd.h"

namespace {

void Dock(CWnd* list, CWnd* scrollBar, bool right)
{
    if (!list || !scrollBar || !list->GetSafeHwnd() || !scrollBar->GetSafeHwnd())
        return;
    CRect client, bar;
    list->GetClientRect(&client);
    scrollBar->GetWindowRect(&bar);
    // The bar is the list's child: its place is in the list's client coordinates.
    if (right)
        scrollBar->SetWindowPos(nullptr, client.right - bar.Width(), 0, bar.Width(), client.Height(),
                                SWP_NOZORDER | SWP_NOACTIVATE);
    else
        scrollBar->SetWindowPos(nullptr, 0, client.bottom - bar.Height(), client.Width(), bar.Height(),
                                SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void OWPDockScrollBarRight(CWnd* list, CWnd* scrollBar)
{
    Dock(list, scrollBar, true);
}

void OWPDockScrollBarBottom(CWnd* list, CWnd* scrollBar)
{
    Dock(list, scrollBar, false);
}

void OWPFitRectToMonitor(CWnd* window, RECT& rect, const SIZE* minimum)
{
    HMONITOR monitor = window && window->GetSafeHwnd() ? MonitorFromWindow(window->GetSafeHwnd(), MONITOR_DEFAULTTONEAREST)
                                                       : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfo(monitor, &info))
        return;
    const RECT& area = info.rcWork;
    if (minimum) {
        rect.right = std::max(rect.right, rect.left + minimum->cx);
        rect.bottom = std::max(rect.bottom, rect.top + minimum->cy);
    }
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (rect.right > area.right) {
        rect.left = area.right - width;
        rect.right = area.right;
    }
    if (rect.bottom > area.bottom) {
        rect.top = area.bottom - height;
        rect.bottom = area.bottom;
    }
    if (rect.left < area.left) {
        rect.right += area.left - rect.left;
        rect.left = area.left;
    }
    if (rect.top < area.top) {
        rect.bottom += area.top - rect.top;
        rect.top = area.top;
    }
    rect.right = std::min(rect.right, area.right);
    rect.bottom = std::min(rect.bottom, area.bottom);
}

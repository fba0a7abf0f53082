#include "utility_ui/drop_window_registry.h"

#include "platform/ui/window_list.h"
#include "platform/ui/wnd.h"

namespace {

bool Contains(CWnd* window, POINT point)
{
    CRect rect;
    window->GetWindowRect(&rect);
    return rect.PtInRect(point) != FALSE;
}

}  // namespace

COWPDropTarget::~COWPDropTarget()
{
    RemoveAll();
}

void COWPDropTarget::RemoveAll()
{
    m_windows.RemoveAll();
}

void COWPDropTarget::Register(HWND window)
{
    if (!IsRegistered(window))
        m_windows.Add(window);
}

void COWPDropTarget::Unregister(HWND window)
{
    for (INT_PTR i = 0; i < m_windows.GetSize(); ++i) {
        if (m_windows.GetAt(i) == window) {
            m_windows.RemoveAt(i);
            return;
        }
    }
}

BOOL COWPDropTarget::IsRegistered(HWND window)
{
    for (INT_PTR i = 0; i < m_windows.GetSize(); ++i) {
        if (m_windows.GetAt(i) == window)
            return TRUE;
    }
    return FALSE;
}

HWND COWPDropTarget::FindWindowAt(int x, int y)
{
    const POINT point{x, y};
    for (INT_PTR i = 0; i < m_windows.GetSize(); ++i) {
        const HWND handle = m_windows.GetAt(i);
        if (handle == nullptr)
            return ::WindowFromPoint(point);
        CWnd* window = IsWindow(handle) ? CWnd::FromHandle(handle) : nullptr;
        if (window == nullptr || !window->IsWindowVisible() || !window->IsWindowEnabled())
            continue;
        if (Contains(window, point))
            return handle;
    }
    return nullptr;
}

HWND COWPDropTarget::FindWindowAtClientPoint(HWND window, int x, int y)
{
    CWnd* wnd = window != nullptr && IsWindow(window) ? CWnd::FromHandle(window) : nullptr;
    if (wnd == nullptr)
        return nullptr;
    POINT point{x, y};
    wnd->ClientToScreen(&point);
    return FindWindowAt(point.x, point.y);
}

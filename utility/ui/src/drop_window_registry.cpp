#include "utility/drop_window_registry.h"

#include <algorithm>
#include <vector>

#include "platform/ui/wnd.h"

namespace {

bool Contains(CWnd* window, POINT point)
{
    CRect rect;
    window->GetWindowRect(&rect);
    return rect.PtInRect(point) != FALSE;
}

// Children are searched topmost first: later children lie above earlier ones.
CWnd* DeepestAt(CWnd* window, POINT point)
{
    if (!window->IsWindowVisible() || !Contains(window, point))
        return nullptr;
    const std::vector<CWnd*> children = window->GetChildren();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (CWnd* found = DeepestAt(*child, point))
            return found;
    }
    return window;
}

}  // namespace

HWND OWPWindowFromPoint(POINT point, const CArray<HWND>& known)
{
    std::vector<CWnd*> roots;
    for (INT_PTR i = 0; i < known.GetSize(); ++i) {
        CWnd* window = IsWindow(known.GetAt(i)) ? CWnd::FromHandle(known.GetAt(i)) : nullptr;
        if (window == nullptr)
            continue;
        while (window->GetParent() != nullptr)
            window = window->GetParent();
        if (std::find(roots.begin(), roots.end(), window) == roots.end())
            roots.push_back(window);
    }
    for (CWnd* root : roots) {
        if (CWnd* found = DeepestAt(root, point))
            return found->GetSafeHwnd();
    }
    return nullptr;
}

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
            return OWPWindowFromPoint(point, m_windows);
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

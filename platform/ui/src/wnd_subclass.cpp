// Creation hooks and taking over a placeholder window.
#include <QWidget>

#include "platform/ui/wnd.h"
#include "wnd_internals.h"

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::CreateInPlaceOf(const CREATESTRUCT& cs)
{
    const CRect rect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    return CreateEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), rect,
                    FromHandle(cs.hwndParent), static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu)),
                    cs.lpCreateParams);
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent || !parent->GetSafeHwnd())
        return FALSE;
    CWnd* placeholder = parent->GetDlgItem(static_cast<int>(id));
    return placeholder ? SubclassWindow(placeholder->GetSafeHwnd()) : FALSE;
}

BOOL CWnd::SubclassWindow(HWND window)
{
    CWnd* placeholder = FromHandle(window);
    if (m_hWnd || !placeholder || placeholder == this)
        return FALSE;
    CWnd* parent = placeholder->GetParent();
    DWORD style = placeholder->GetStyle();
    // A control of a dialog not shown yet is visible once its dialog is.
    if (QWidget* widget = placeholder->GetWidget(); widget && !widget->isHidden())
        style |= WS_VISIBLE;
    CRect rect;
    placeholder->GetWindowRect(rect);
    if (parent && (style & WS_CHILD))
        parent->ScreenToClient(rect);
    CString text;
    placeholder->GetWindowText(text);
    const CString className = placeholder->GetClassName();
    const bool hadFocus = GetFocus() == placeholder;

    CREATESTRUCT cs{};
    cs.hwndParent = parent ? parent->GetSafeHwnd() : nullptr;
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<uintptr_t>(placeholder->GetDlgCtrlID()));
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    cs.style = static_cast<LONG>(style);
    cs.lpszName = text.GetString();
    cs.lpszClass = className.GetString();
    cs.dwExStyle = placeholder->GetExStyle();

    m_subclassing = true;
    const BOOL made = CreateInPlaceOf(cs);
    m_subclassing = false;
    if (!made || !m_hWnd)
        return FALSE;
    // Right below the placeholder, that is where it stood once it is gone.
    if (style & WS_CHILD)
        qm::platform::ui::detail::MoveInZOrder(this, window);
    const HWND self = m_hWnd;
    placeholder->DestroyWindow();  // may delete the placeholder object
    if (FromHandle(self) != this)
        return FALSE;
    if (hadFocus)
        SetFocus();
    PreSubclassWindow();
    return TRUE;
}

void CWnd::SetOwnMouseInput(BOOL own)
{
    m_internals->ownMouse = own != FALSE;
}

// WM_SETCURSOR: before each mouse message the window may choose its cursor.
#include <QPointer>
#include <QWidget>

#include "platform/ui/cursor.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wnd_class.h"
#include "wnd_internals.h"

namespace {

// Becomes null by itself if the widget is destroyed while a handler runs.
QPointer<QWidget> g_cursorTarget;

}  // namespace

QWidget* qm::platform::ui::detail::CursorTarget() { return g_cursorTarget.data(); }

bool qm::platform::ui::detail::SendSetCursor(CWnd* window, UINT mouseMessage)
{
    // Taken before the send, because the handler may delete the window; afterwards only the handle
    // is looked up, and true tells the caller to stop.
    const HWND handle = window->GetSafeHwnd();
    QPointer<QWidget> previous = g_cursorTarget;
    g_cursorTarget = window->GetWidget();
    window->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(handle),
                        static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(HTCLIENT, mouseMessage))));
    // Restoring the earlier target, not null, lets a nested send return to the outer one.
    g_cursorTarget = previous;
    return CWnd::FromHandle(handle) == nullptr;
}

LRESULT qm::platform::ui::detail::SetClassCursor(CWnd* window)
{
    WNDCLASS wc{};
    const CString className = window->GetClassName();
    // Without a registered class or a class cursor, the current cursor stays.
    if (!className.IsEmpty() && GetClassInfo(nullptr, className, &wc) && wc.hCursor != nullptr)
        SetCursor(wc.hCursor);
    return FALSE;
}

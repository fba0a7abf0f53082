// The pre-translation walk of real input: the window the message is for,
// then its parents up to its top-level window, as the message loop of MFC
// offers each message before it dispatches it. Enter, Esc and Tab inside a
// dialog belong to the dialog's keyboard handling, as the dialog manager
// gives them: the windows below the dialog see them first only when the
// window they are for asks for them (WM_GETDLGCODE).
#include <QApplication>
#include <QCursor>
#include <QVariant>

#include <chrono>
#include <utility>

#include "platform/ui/application_message_filter.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/dialog.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/wnd.h"
#include "wnd_internals.h"

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

namespace {

qm::platform::ui::ApplicationMessageFilter& TheApplicationFilter()
{
    static qm::platform::ui::ApplicationMessageFilter filter;
    return filter;
}

// Enter, Esc and Tab, as key downs, key ups and characters (their key codes
// equal their characters). Tab with Ctrl or Alt is no dialog key: Ctrl+Tab
// steps a property sheet's pages.
bool IsDialogKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_CHAR)
        return false;
    if (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)
        return true;
    return msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}

// The dialog whose keyboard handling a key of the window meets: the window
// itself or its nearest parent that is a dialog, up to its top-level window;
// null outside dialogs.
CWnd* KeyboardDialogOf(CWnd* window)
{
    for (CWnd* current = window; current != nullptr; current = current->GetParent()) {
        if (dynamic_cast<CDialog*>(current) != nullptr)
            return current;
        if (qm::platform::ui::detail::IsTopLevel(current))
            break;
    }
    return nullptr;
}

}  // namespace

bool qm::platform::ui::detail::ControlWantsDialogKey(const MSG& msg)
{
    const auto code =
        static_cast<UINT>(::SendMessage(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)));
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return true;
    return msg.wParam == VK_TAB && (code & DLGC_WANTTAB);
}

void qm::platform::ui::SetApplicationMessageFilter(ApplicationMessageFilter filter)
{
    TheApplicationFilter() = std::move(filter);
}

bool qm::platform::ui::detail::PreTranslateInput(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = window->GetSafeHwnd();
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        POINT point{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        window->ClientToScreen(&point);
        msg.pt = point;
    } else {
        const QPoint cursor = QCursor::pos();
        msg.pt = POINT{cursor.x(), cursor.y()};
    }
    const HWND target = msg.hwnd;
    // A copy: the filter may replace itself while it runs.
    if (const qm::platform::ui::ApplicationMessageFilter filter = TheApplicationFilter(); filter && filter(&msg))
        return true;
    if (CWnd::FromHandle(target) == nullptr)
        return true;
    // A dialog key that the window does not ask for is offered from the
    // dialog up: a control below it that takes every key it is offered
    // would otherwise keep Esc from cancelling, Enter from pressing the
    // default button and Tab from moving the focus.
    HWND start = target;
    if (IsDialogKey(msg)) {
        CWnd* dialog = KeyboardDialogOf(window);
        if (dialog != nullptr && dialog != window) {
            const HWND dialogHandle = dialog->GetSafeHwnd();
            const bool wanted = ControlWantsDialogKey(msg);
            if (CWnd::FromHandle(target) == nullptr)
                return true;
            if (!wanted)
                start = CWnd::FromHandle(dialogHandle) ? dialogHandle : nullptr;
        }
    }
    // By handle: a window's PreTranslateMessage may destroy it or its parents.
    for (HWND handle = start; handle != nullptr;) {
        CWnd* current = CWnd::FromHandle(handle);
        if (current == nullptr)
            break;
        if (current->PreTranslateMessage(&msg))
            return true;
        if (IsTopLevel(current))
            break;
        CWnd* parent = current->GetParent();
        handle = parent ? parent->GetSafeHwnd() : nullptr;
    }
    return CWnd::FromHandle(target) == nullptr;
}

CWnd* CWnd::GetActiveWindow()
{
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr)
        return nullptr;
    const QVariant handle = active->property(qm::platform::ui::detail::kWindowHandleProperty);
    return handle.isValid() ? FromHandle(reinterpret_cast<HWND>(handle.value<quintptr>())) : nullptr;
}

CWnd* qm::platform::ui::detail::WindowOfWidget(QWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    const QVariant handle = widget->property(kWindowHandleProperty);
    return handle.isValid() ? CWnd::FromHandle(reinterpret_cast<HWND>(handle.value<quintptr>())) : nullptr;
}

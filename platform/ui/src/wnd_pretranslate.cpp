// The pre-translation walk of real input: the window the message is for,
// then its parents up to its top-level window, as the message loop of MFC
// offers each message before it dispatches it.
#include <QApplication>
#include <QCursor>
#include <QVariant>

#include <chrono>
#include <utility>

#include "platform/ui/application_message_filter.h"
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

}  // namespace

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
    // By handle: a window's PreTranslateMessage may destroy it or its parents.
    for (HWND handle = target; handle != nullptr;) {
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

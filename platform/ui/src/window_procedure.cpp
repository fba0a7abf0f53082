#include "platform/ui/window_procedure.h"

#include <QString>

#include <functional>
#include <map>

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/combo_box_ex.h"
#include "platform/ui/date_time_ctrl.h"
#include "platform/ui/header_ctrl.h"
#include "platform/ui/edit.h"
#include "platform/ui/link_ctrl.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/progress_ctrl.h"
#include "platform/ui/slider_ctrl.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/tab_ctrl.h"
#include "platform/win_error.h"
#include "wnd_internals.h"

namespace {

constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;

// A window whose class procedure runs it; it belongs to itself.
class ProcedureWindow final : public CWnd {
public:
    ProcedureWindow(WNDPROC procedure, int extraBytes)
    {
        internals()->procedure = procedure;
        internals()->extraBytes.assign(static_cast<size_t>(std::max(0, extraBytes)), 0);
        internals()->ncMessages = true;
    }

protected:
    void PostNcDestroy() override { delete this; }
};

// A standard control made by class name; it belongs to itself.
template <class Control>
class OwnedControl final : public Control {
protected:
    void PostNcDestroy() override
    {
        Control::PostNcDestroy();
        delete this;
    }
};

template <class Control>
CWnd* MakeWithText(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* control = new OwnedControl<Control>;
    if (!control->Create(text, style, rect, parent, id)) {
        delete control;
        return nullptr;
    }
    return control;
}

template <class Control>
CWnd* MakeWithoutText(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* control = new OwnedControl<Control>;
    if (!control->Create(style, rect, parent, id)) {
        delete control;
        return nullptr;
    }
    if (text && *text)
        control->SetWindowText(text);
    return control;
}

using MakeControl = CWnd* (*)(LPCTSTR, DWORD, const RECT&, CWnd*, UINT);

MakeControl StandardControl(const QString& name)
{
    static const std::map<QString, MakeControl> controls = {
        {"button", MakeWithText<CButton>},
        {"edit", MakeWithoutText<CEdit>},
        {"static", MakeWithText<CStatic>},
        {"combobox", MakeWithoutText<CComboBox>},
        {"listbox", MakeWithoutText<CListBox>},
        {"msctls_progress32", MakeWithoutText<CProgressCtrl>},
        {"msctls_trackbar32", MakeWithoutText<CSliderCtrl>},
        {"sysdatetimepick32", MakeWithoutText<CDateTimeCtrl>},
        {"syslistview32", MakeWithoutText<CListCtrl>},
        {"systabcontrol32", MakeWithoutText<CTabCtrl>},
        {"comboboxex32", MakeWithoutText<CComboBoxEx>},
        {"syslink", MakeWithText<CLinkCtrl>},
        {"sysheader32", MakeWithoutText<CHeaderCtrl>},
    };
    const auto found = controls.find(name.toLower());
    return found != controls.end() ? found->second : nullptr;
}

}  // namespace

HWND CreateWindowEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    CWnd* parentWindow = CWnd::FromHandle(parent);
    if (parent && !parentWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const UINT id = (style & WS_CHILD) ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(menu)) : 0;
    const CRect rect(x, y, x + width, y + height);
    WNDCLASS registered{};
    if (className && GetClassInfo(instance, className, &registered) && registered.lpfnWndProc) {
        auto* window = new ProcedureWindow(registered.lpfnWndProc, registered.cbWndExtra);
        // A failed creation has destroyed the window, which deleted itself.
        const HWND handle = window->CreateEx(exStyle, className, windowName, style, rect, parentWindow, id, param)
                                ? window->GetSafeHwnd()
                                : nullptr;
        return handle;
    }
    if (const MakeControl make = className ? StandardControl(QString::fromUtf8(className)) : nullptr) {
        CWnd* control = make(windowName, style, rect, parentWindow, id);
        if (control && exStyle)
            control->ModifyStyleEx(0, exStyle);
        return control ? control->GetSafeHwnd() : nullptr;
    }
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
}

BOOL DestroyWindow(HWND window)
{
    CWnd* w = CWnd::FromHandle(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return w->DestroyWindow();
}

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

namespace qm::platform::ui {

LRESULT LayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = CWnd::FromHandle(window);
    return w ? w->WindowProc(message, wParam, lParam) : 0;
}

}  // namespace qm::platform::ui

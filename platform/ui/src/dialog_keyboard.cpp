// IsDialogMessageW: the dialog manager's keyboard handling for messages a
// caller takes from a loop of its own, before it would dispatch them.
#include <vector>

#include "platform/ui/async_key_state.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_manager.h"
#include "platform/ui/posted_messages.h"
#include "wnd_internals.h"

namespace {

bool IsNavigationKey(const MSG& msg)
{
    if (msg.message == WM_KEYDOWN || msg.message == WM_CHAR)
        return msg.wParam == VK_TAB || msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE;
    return false;
}

// The dialog's tab stops in creation order: visible, enabled WS_TABSTOP
// children, and those of a WS_EX_CONTROLPARENT child (a hosted page) in its
// place, as the real Tab key walks them.
void CollectTabStops(const CWnd& parent, std::vector<CWnd*>& stops)
{
    for (CWnd* child : parent.GetChildren()) {
        if (!child->IsWindowVisible() || !child->IsWindowEnabled())
            continue;
        if (child->GetExStyle() & WS_EX_CONTROLPARENT)
            CollectTabStops(*child, stops);
        else if (child->GetStyle() & WS_TABSTOP)
            stops.push_back(child);
    }
}

std::vector<CWnd*> TabStops(const CDialog& dialog)
{
    std::vector<CWnd*> stops;
    CollectTabStops(dialog, stops);
    return stops;
}

void MoveFocus(CDialog& dialog, CWnd& from, bool backwards)
{
    const std::vector<CWnd*> stops = TabStops(dialog);
    if (stops.empty())
        return;
    const auto count = static_cast<int>(stops.size());
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (stops[static_cast<size_t>(i)] == &from || stops[static_cast<size_t>(i)]->IsChild(&from))
            at = i;
    const int next = at < 0 ? (backwards ? count - 1 : 0) : (at + (backwards ? count - 1 : 1)) % count;
    stops[static_cast<size_t>(next)]->SetFocus();
}

// Enter and Esc press their button unless it is disabled, as CDialog does.
void PressButton(CDialog& dialog, UINT id)
{
    CWnd* button = dialog.GetDlgItem(static_cast<int>(id));
    if (button && !button->IsWindowEnabled())
        return;
    dialog.SendMessage(WM_COMMAND, MAKELONG(id, BN_CLICKED), button ? reinterpret_cast<LPARAM>(button->GetSafeHwnd()) : 0);
}

}  // namespace

BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    auto* window = dynamic_cast<CDialog*>(CWnd::FromHandle(dialog));
    if (!window || !msg)
        return FALSE;
    CWnd* target = CWnd::FromHandle(msg->hwnd);
    if (!target || (target != window && !window->IsChild(target)))
        return FALSE;
    if (!IsNavigationKey(*msg) || qm::platform::ui::detail::ControlWantsDialogKey(*msg)) {
        ::SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
        return TRUE;
    }
    if (msg->message == WM_CHAR)
        return TRUE;  // the key's character: its key down did the work
    switch (msg->wParam) {
    case VK_TAB:
        MoveFocus(*window, *target, GetKeyState(VK_SHIFT) < 0);
        break;
    case VK_RETURN:
        PressButton(*window, window->GetDefID());
        break;
    default:
        PressButton(*window, IDCANCEL);
        break;
    }
    return TRUE;
}

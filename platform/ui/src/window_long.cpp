#include "platform/ui/window_long.h"

#include <cstring>
#include <iterator>
#include <map>

#include "platform/ui/window_procedure.h"
#include "platform/win_error.h"
#include "platform/ui/wnd.h"
#include "wnd_internals.h"

namespace {

// Handles are never handed out twice, so an entry of a destroyed window can
// never be read by a new one; they are dropped as values are set.
std::map<HWND, LONG_PTR>& UserData()
{
    static std::map<HWND, LONG_PTR> data;
    return data;
}

void DropDestroyed()
{
    auto& data = UserData();
    for (auto it = data.begin(); it != data.end();)
        it = IsWindow(it->first) ? std::next(it) : data.erase(it);
}

// The pointer-sized slot at a byte offset of the window's extra bytes; null
// when the slot does not lie wholly inside them.
std::byte* ExtraSlot(CWnd* w, int index)
{
    auto& extra = w->internals()->extraBytes;
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > extra.size())
        return nullptr;
    return reinterpret_cast<std::byte*>(extra.data()) + index;
}

}  // namespace

LONG_PTR GetWindowLongPtr(HWND window, int index)
{
    CWnd* w = CWnd::FromHandle(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_ID: return w->GetDlgCtrlID();
    case GWLP_USERDATA: {
        const auto found = UserData().find(window);
        return found != UserData().end() ? found->second : 0;
    }
    case GWLP_WNDPROC: {
        const WNDPROC procedure = w->internals()->procedure;
        return reinterpret_cast<LONG_PTR>(procedure ? procedure : qm::platform::ui::LayerWindowProc);
    }
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->GetStyle()));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->GetExStyle()));
    default: break;
    }
    if (const std::byte* slot = ExtraSlot(w, index)) {
        LONG_PTR value;
        std::memcpy(&value, slot, sizeof value);
        return value;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value)
{
    CWnd* w = CWnd::FromHandle(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_ID: return w->SetDlgCtrlID(static_cast<int>(value));
    case GWLP_USERDATA: {
        DropDestroyed();
        LONG_PTR& slot = UserData()[window];
        const LONG_PTR previous = slot;
        slot = value;
        return previous;
    }
    case GWLP_WNDPROC: {
        const LONG_PTR previous = GetWindowLongPtr(window, GWLP_WNDPROC);
        auto procedure = reinterpret_cast<WNDPROC>(value);
        if (!procedure) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Putting the layer's procedure back gives the window its own
        // processing again.
        w->internals()->procedure = procedure == qm::platform::ui::LayerWindowProc ? nullptr : procedure;
        w->internals()->ncMessages = true;
        return previous;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        const DWORD old = index == GWL_STYLE ? w->GetStyle() : w->GetExStyle();
        // WM_STYLECHANGING first: the window may change the new style.
        STYLESTRUCT asked{old, static_cast<DWORD>(value)};
        const HWND handle = w->GetSafeHwnd();
        w->SendMessage(WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&asked));
        if (CWnd::FromHandle(handle) != w)
            return 0;
        const DWORD style = asked.styleNew;
        if (index == GWL_STYLE)
            w->ModifyStyle(old & ~style, style & ~old);
        else
            w->ModifyStyleEx(old & ~style, style & ~old);
        STYLESTRUCT change{old, style};
        w->SendMessage(WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
        return static_cast<LONG_PTR>(static_cast<LONG>(old));
    }
    default: break;
    }
    if (std::byte* slot = ExtraSlot(w, index)) {
        LONG_PTR previous;
        std::memcpy(&previous, slot, sizeof previous);
        std::memcpy(slot, &value, sizeof value);
        return previous;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

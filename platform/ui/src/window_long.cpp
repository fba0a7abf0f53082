#include "platform/ui/window_long.h"

#include <iterator>
#include <map>

#include "platform/win_error.h"
#include "platform/ui/wnd.h"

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

}  // namespace

LONG_PTR GetWindowLongPtr(HWND window, int index)
{
    CWnd* w = CWnd::FromHandle(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index == GWLP_ID)
        return w->GetDlgCtrlID();
    if (index == GWLP_USERDATA) {
        const auto found = UserData().find(window);
        return found != UserData().end() ? found->second : 0;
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
    if (index == GWLP_ID)
        return w->SetDlgCtrlID(static_cast<int>(value));
    if (index == GWLP_USERDATA) {
        DropDestroyed();
        LONG_PTR& slot = UserData()[window];
        const LONG_PTR previous = slot;
        slot = value;
        return previous;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

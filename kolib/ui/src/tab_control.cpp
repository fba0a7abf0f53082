#include "tab_control.h"

#include "platform/common_control_messages.h"
#include "wide_text.h"
#include "window_calls.h"

namespace Vu {

int TabControl::InsertTab(int index, const KoString* text) const noexcept
{
    // A handle that names no window answers 0 to every message, which would
    // read as the first tab.
    const auto isWindow = Ko::WindowSystemField(&qm::platform::WindowResolver::isWindow);
    if (!window || !isWindow || !isWindow(window))
        return -1;
    WideText wide(text);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // The control copies the text; it does not write through the pointer.
    item.pszText = const_cast<char16_t*>(wide.Text());
    return static_cast<int>(Window::Send(window, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                                         reinterpret_cast<LPARAM>(&item)));
}

}  // namespace Vu

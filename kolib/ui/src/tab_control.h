// Vu::TabControl: the dialogs' hold on a tab control of the window system
// ("SysTabControl32"), whose tabs take library strings.
#pragma once

#include "Ko/String.h"
#include "platform/win_messages.h"

namespace Vu {

class TabControl {
public:
    explicit TabControl(HWND window = nullptr) noexcept : window(window) {}

    // A tab with the text (UTF-8; text that is not UTF-8 gives an empty tab)
    // at the index, past the last tab appended: the new tab's index, -1 when
    // the control took none (no window system, no such window).
    int InsertTab(int index, const KoString* text) const noexcept;

    HWND window;
};

}  // namespace Vu

/*
 * Fills a caller's dialog template in one of two shapes, chosen by WS_CHILD in the style, both
 * with the owner's font.
 */
#include "standard_template.h"

#include "window_calls.h"

namespace Vu::Dialogs {

void CreateStandardTemplate(Ko::DialogTemplate& out, const char16_t* title, DWORD style, HWND owner)
{
    constexpr DWORD kFrame = 0x02CF0040;  // WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | DS_SETFONT
    constexpr DWORD kButton = 0x56010000;  // WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP
    constexpr DWORD kControlParent = 0x00010000;
    const HFONT font = owner ? reinterpret_cast<HFONT>(Vu::Window::Send(owner, WM_GETFONT)) : nullptr;
    // Without WS_CHILD the rest of the caller's style is dropped: the frame shape takes kFrame
    // alone.
    if (style & WS_CHILD) {
        out = Ko::DialogTemplate(title, style | DS_SETFONT, kControlParent, font, 0, 0, 300, 200);
        return;
    }
    out = Ko::DialogTemplate(title, kFrame, 0, font, 0, 0, 300, 200);
    out.AddControl(u"Button", u"OK", kButton, 0, 0, 0, 0, 0, IDOK);
    out.AddControl(u"Button", u"Cancel", kButton, 0, 0, 0, 0, 0, IDCANCEL);
}

}  // namespace Vu::Dialogs

// Measuring on a window's device context.
#include "platform/ui/dc_window.h"
#include "platform/ui/wnd.h"
#include "utility_ui/text_measure.h"

CSize OSPGetTextExtent(HWND window, const CString& text)
{
    if (!IsWindow(window))
        return CSize(0, 0);
    // A newly obtained context: its own default font, not the window's.
    CClientDC dc(CWnd::FromHandle(window));
    if (!dc.GetSafeHdc())
        return CSize(0, 0);
    return OSPMeasureTextExtent(&dc, nullptr, text);
}

CSize OSPMeasureTextInWindow(HWND window, CFont* font, const CRect& rect, const CString& text, BOOL wrap)
{
    if (!IsWindow(window))
        return CSize(0, 0);
    CClientDC dc(CWnd::FromHandle(window));
    if (!dc.GetSafeHdc())
        return CSize(0, 0);
    return OSPMeasureText(&dc, font, rect, text, wrap);
}

// Keeping the UI alive during long operations on the UI thread, the last
// message's point, and the mouse enter/leave tracker of custom controls.
#pragma once

#include "platform/ui/wnd.h"

// Handles waiting messages of the thread's windows and stops before
// painting: a pending paint stays for the event loop. The caller's own
// windows may receive input and timer messages meanwhile.
void OSPPumpMessages();
// The screen position of the last message, each half sign-extended.
CPoint OSPGetMessagePoint();

// Posts an enter message once per visit of the mouse and has the leave
// message sent when it goes.
class COSPMouseTracker {
public:
    COSPMouseTracker(UINT enterMessage = 0x2A4, UINT leaveMessage = WM_MOUSELEAVE)
        : m_enterMessage(enterMessage), m_leaveMessage(leaveMessage)
    {
    }
    void OnMouseMove(HWND window, UINT flags, CPoint point);
    void OnMouseMove(CWnd* window, UINT flags, CPoint point) { OnMouseMove(window ? window->GetSafeHwnd() : nullptr, flags, point); }
    BOOL IsTracking() const { return m_tracking; }
    void Reset() { m_tracking = FALSE; }

private:
    UINT m_enterMessage;
    // Kept with the fields the tracker has always had; the leave message
    // itself comes from TrackMouseEvent, which sends WM_MOUSELEAVE.
    [[maybe_unused]] UINT m_leaveMessage;
    BYTE m_tracking = FALSE;
};

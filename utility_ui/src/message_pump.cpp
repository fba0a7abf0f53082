#include "utility_ui/message_pump.h"

#include "platform/ui/message_pump.h"
#include "platform/ui/system_metrics.h"

void OSPPumpMessages()
{
    qm::platform::ui::PumpMessagesWithoutPainting();
}

CPoint OSPGetMessagePoint()
{
    const DWORD pos = GetMessagePos();
    return CPoint(static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos)));
}

void COSPMouseTracker::OnMouseMove(HWND window, UINT flags, CPoint point)
{
    if (!IsWindow(window) || m_tracking)
        return;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, HOVER_DEFAULT};
    TrackMouseEvent(&track);
    m_tracking = TRUE;
    PostMessage(window, m_enterMessage, flags, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(point.x), static_cast<WORD>(point.y))));
}

// CAuditTrailServerClient: the audit trail's server mode. It owns the
// communications window, which owns the socket; every event becomes a
// packet in the send queue and a flush.
#pragma once

#include <memory>

#include "databases/audit_trail_comm_dlg.h"
#include "platform/afx.h"

class CAuditTrailServerClient {
public:
    CAuditTrailServerClient();
    ~CAuditTrailServerClient();

    // Makes the window once; FALSE (with the warning shown) when it cannot be.
    BOOL Create();
    // The window made, shown or hidden by the setting, and connecting when
    // not connected.
    BOOL Open();
    BOOL IsConnected();
    BOOL SendEvent(DWORD type, const char* patientName, const char* patientId, const char* otherIds, const char* sex,
                   double birthDate, const char* text);
    void Destroy();

    CAuditTrailCommDlg* GetWindow() { return m_window.get(); }

private:
    std::unique_ptr<CAuditTrailCommDlg> m_window;
};

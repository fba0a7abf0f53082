/*
 * Sends audit events through a CAuditTrailCommDlg window, which keeps the connection and takes the
 * packets. Open creates the window if needed, shows or hides it and connects; SendEvent needs that
 * window and hands it finished packets. Destroy takes the window down, after which Open can build
 * a new one.
 */
#include "databases/audit_trail_server_client.h"

#include <new>

#include "configuration/program_configuration.h"
#include "databases/audit_trail_packet.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

// Warns the user, stores the last error and returns FALSE, so a caller can return its result
// directly. lastError is passed untranslated, as it is translated here.
BOOL CreationFailed(const char* lastError)
{
    OSPMessageBoxWarning(OSPTranslate("Audit Trail Interface Error"), "%s",
                         OSPTranslate("The audit trail interface could not be created. Please be sure that there are "
                                      "enough system resources available.")
                             .GetString());
    OSPSetLastErrorFormatted("%s", OSPTranslate(lastError).GetString());
    return FALSE;
}

const char* AuditTrailServerClientText(const char* text)
{
    return text ? text : "";
}

}  // namespace

CAuditTrailServerClient::CAuditTrailServerClient() = default;

CAuditTrailServerClient::~CAuditTrailServerClient()
{
    Destroy();
}

// The object and its window are separate states: an object left from a failed attempt is used
// again, and only its window is created.
BOOL CAuditTrailServerClient::Create()
{
    if (m_window && m_window->GetSafeHwnd())
        return TRUE;
    if (!m_window) {
        // The nothrow form returns null when memory runs out, which the test below relies on;
        // plain new would throw past it.
        m_window.reset(new (std::nothrow) CAuditTrailCommDlg);
        if (!m_window)
            return CreationFailed("The audit trail interface could not be created.");
    }
    if (!m_window->Create(CAuditTrailCommDlg::IDD, nullptr))
        return CreationFailed("The audit trail interface could not be created.");
    if (!m_window->GetSafeHwnd()) {
        OSPSetLastErrorFormatted("The interface could not be created.");
        return FALSE;
    }
    return TRUE;
}

// With auditing disabled it reports success without making a window, so SendEvent still returns
// FALSE if none was made earlier.
BOOL CAuditTrailServerClient::Open()
{
    if (!theConfiguration.m_enableAuditTrails)
        return TRUE;
    if (!Create())
        return FALSE;
    m_window->ShowWindow(theConfiguration.m_showAuditTrailWindow ? SW_SHOW : SW_HIDE);
    // A failed connection leaves the window in place, so the next Open only has to connect.
    if (!m_window->IsConnected() && !m_window->Connect())
        return FALSE;
    return TRUE;
}

BOOL CAuditTrailServerClient::IsConnected()
{
    return m_window && m_window->IsConnected();
}

// TRUE means the window accepted the packet, not that the server received it. The connection is
// not tested here.
BOOL CAuditTrailServerClient::SendEvent(DWORD type, const char* patientName, const char* patientId,
                                        const char* otherIds, const char* sex, double birthDate, const char* text)
{
    if (!m_window)
        return FALSE;
    std::vector<BYTE> packet = BuildAuditTrailPacket(GetAuditTrailIdentity(), type, AuditTrailServerClientText(patientName), AuditTrailServerClientText(patientId),
                                                     AuditTrailServerClientText(otherIds), AuditTrailServerClientText(sex), birthDate, AuditTrailServerClientText(text));
    if (packet.empty())
        return FALSE;
    return m_window->QueuePacket(std::move(packet));
}

// The window is destroyed before the object that owns it. A second call finds nothing to do, as
// when the destructor follows an explicit Destroy.
void CAuditTrailServerClient::Destroy()
{
    if (m_window) {
        if (m_window->GetSafeHwnd())
            m_window->DestroyWindow();
        m_window.reset();
    }
}

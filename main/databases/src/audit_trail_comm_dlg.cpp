/*
 * Delivers audit trail packets to the server over one socket and shows the connection, the queue
 * and the latest entry in a status list. QueuePacket puts a packet in theAuditTrailSendQueue;
 * Flush sends from the front and removes a packet once the socket has no bytes left to write.
 * Connect starts an attempt whose outcome normally arrives as a window message or a time-out, and
 * success flushes what has gathered. Closing the socket leaves the queue alone, so packets wait
 * there for the next connection. m_connecting and m_firstInFlight carry the state between these
 * calls.
 */
#include "databases/audit_trail_comm_dlg.h"

#include <cstring>

#include "configuration/program_configuration.h"
#include "databases/audit_trail_packet.h"
#include "databases/audit_trail_send_queue.h"
#include "platform/ui/dialog.h"
#include "utility/last_error.h"
#include "utility/network_adapters.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr UINT kConnectedBitmap = 146;
constexpr UINT kNotConnectedBitmap = 147;
constexpr UINT kEntryBitmap = 251;
constexpr COLORREF kListBackground = RGB(224, 224, 224);
constexpr COLORREF kConnectionColour = RGB(192, 192, 192);
constexpr COLORREF kEntryColour = RGB(255, 255, 255);
// The most of an event's text the status list lays out: texts run to
// megabytes, and laying those out would stall the window.
constexpr int kShownTextLength = 512;

// Reads a fixed-width field that may have no terminating zero: a 64-byte field filled to the end
// gives 64 characters and the read stops there.
CString Field(const char* field, size_t width)
{
    return CString(field, static_cast<int>(strnlen(field, width)));
}

}  // namespace

CAuditTrailCommDlg::CAuditTrailCommDlg() : COCTRLPDialog(IDD, nullptr)
{
    SetTemplateCaption("Audit Trail Communications");
    enforceMinimumSize = FALSE;
}

// Repeats the clean-up of DestroyWindow, because a base class destructor can no longer reach this
// class's override.
CAuditTrailCommDlg::~CAuditTrailCommDlg()
{
    m_connectTimer.Stop();
    m_writeTimer.Stop();
    CloseSocket();
}

void CAuditTrailCommDlg::CreateControls()
{
    CDialogLayout layout(this, 4, 4);
    m_status.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 420, 230), this, IDC_STATUS);
    layout.Add(&m_status, 0, 0);
    layout.SetColumnStretch(0, 1);
    layout.SetRowStretch(0, 1);
}

BOOL CAuditTrailCommDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    const RECT remembered = theConfiguration.m_auditTrailWindowRect;
    // A rectangle without width or height, such as all zeros, counts as nothing remembered and
    // gives the default size. One from 100,100 to 560,400 is used, as 460 by 300.
    if (remembered.right > remembered.left && remembered.bottom > remembered.top) {
        RECT rect = remembered;
        OSPFitRectToMonitor(rect, nullptr, TRUE);
        MoveWindow(&rect);
    } else {
        SetWindowPos(nullptr, 0, 0, 460, 300, SWP_NOMOVE | SWP_NOZORDER);
    }
    m_status.background.SetColor(kListBackground);
    m_status.background.SetSolid();
    LOGFONT font{};
    // One byte less than the array is copied, so the zeroed structure keeps its terminating zero.
    std::strncpy(font.lfFaceName, "MS Shell Dlg", sizeof font.lfFaceName - 1);
    // A negative height asks for a character height of 11 rather than a cell height.
    font.lfHeight = -11;
    font.lfWeight = FW_BOLD;
    m_status.SetCaptionFont(font);
    font.lfWeight = FW_NORMAL;
    m_status.SetSecondLineFont(font);
    // These first calls add the three entries to the list; later calls change them in place
    // through SetEntry.
    ShowConnection();
    ShowQueue();
    ShowLastEntry(OSPTranslate("No Audit Entry Sent Yet"), CString());
    return TRUE;
}

BOOL CAuditTrailCommDlg::DestroyWindow()
{
    m_connectTimer.Stop();
    m_writeTimer.Stop();
    CloseSocket();
    // The place is read while the window still exists. A minimised window is skipped because its
    // rectangle is not where it should reopen.
    if (GetSafeHwnd() && !(GetStyle() & WS_MINIMIZE)) {
        CRect rect;
        GetWindowRect(&rect);
        theConfiguration.Change([&rect](CProgramConfigurationFields& fields) { fields.m_auditTrailWindowRect = rect; });
    }
    return COCTRLPDialog::DestroyWindow();
}

BOOL CAuditTrailCommDlg::IsConnected()
{
    // Not before the connect notification: the socket starts its stream
    // afresh there, and bytes handed to it earlier would be dropped.
    return !m_connecting && m_socket && m_socket->IsConnected();
}

void CAuditTrailCommDlg::CloseSocket()
{
    // Without this reset, Flush on the next connection would take the first packet for one already
    // written and remove it unsent. Cleared, the packet is sent again in full.
    m_firstInFlight = FALSE;
    if (m_socket) {
        m_socket->Close();
        m_socket.reset();
    }
}

// TRUE means that an attempt is running or has already been reported, not that the server is
// connected; FALSE means that the socket could not be created. A call during a running attempt
// changes nothing.
BOOL CAuditTrailCommDlg::Connect()
{
    if (m_connecting)
        return TRUE;
    CloseSocket();
    m_address = theConfiguration.m_auditTrailAddress;
    m_address.Trim();
    m_port = static_cast<UINT>(theConfiguration.m_auditTrailPort);
    m_socket = std::make_unique<COCPOrvaneSocket>();
    // On a computer with several networks the socket leaves from the primary
    // address (and port) the configuration names.
    const OSPAddressSpecification& local = OSPGetLocalAddressSpecification();
    const BOOL bound = !local.address.IsEmpty();
    // With no configured address, port 0 lets the system pick the local port and the null address
    // leaves the interface open.
    if (!m_socket->Create(bound ? local.port : 0, SOCK_STREAM, FD_ALL_EVENTS,
                          bound ? local.address.GetString() : nullptr)) {
        m_socket.reset();
        OSPSetLastErrorFormatted("The socket for synchronization communications could not be created.");
        OSPMessageBoxWarning(OSPTranslate("Unable To Open Connection To Audit Trail Server"), "%s",
                             OSPLastError.GetString());
        return FALSE;
    }
    // The targets are set before Connect so that its notifications already have a window to go to.
    m_socket->SetPacketTarget(GetSafeHwnd(), WM_AUDIT_PACKET);
    m_socket->SetCloseTarget(GetSafeHwnd(), WM_AUDIT_CLOSED);
    m_socket->SetConnectTarget(GetSafeHwnd(), WM_AUDIT_CONNECTED);
    m_socket->SetErrorTarget(GetSafeHwnd(), WM_AUDIT_ERROR);
    // Set before the call so that IsConnected stays FALSE until OnConnectFinished or the time-out
    // clears it.
    m_connecting = TRUE;
    if (!m_socket->Connect(m_address, m_port) && CAsyncSocket::GetLastError() != static_cast<int>(WSAEWOULDBLOCK)) {
        // Refused at once (no such host, say): the same as a failed attempt.
        const int error = CAsyncSocket::GetLastError();
        m_connectTimer.Start(this, kConnectTimeout);
        // OnConnectFinished reads 0 as success, so a failure without a code is passed on as
        // WSAECONNREFUSED.
        OnConnectFinished(error ? error : static_cast<int>(WSAECONNREFUSED));
        return TRUE;
    }
    m_connectTimer.Start(this, kConnectTimeout);
    ShowConnection();
    return TRUE;
}

void CAuditTrailCommDlg::OnConnectFinished(int error)
{
    // Cleared first, because ShowConnection and Flush below both depend on IsConnected, which is
    // FALSE while this is set.
    m_connecting = FALSE;
    m_connectTimer.Stop();
    if (error != 0) {
        // The socket is closed and the list updated before the message box, so the window already
        // shows the failed state behind it.
        CloseSocket();
        ShowConnection();
        OSPMessageBoxWarning(OSPTranslate("Unable To Connect To Audit Trail Server"),
                             OSPTranslateFormat("The audit trail server could not be reached at %s port %lu.  Please "
                                                "note that audit trail recording will be disabled until until the "
                                                "connection to the audit trail server can be reestablished.")
                                 .GetString(),
                             m_address.GetString(), static_cast<unsigned long>(m_port));
        return;
    }
    ShowConnection();
    // Starts sending the packets that gathered while there was no connection.
    Flush();
}

void CAuditTrailCommDlg::OnConnectionClosed()
{
    OSPMessageBoxWarning(OSPTranslate("Connection To Audit Trail Server Lost"), "%s",
                         OSPTranslate("The connection to the Audit Trail Server was closed on the remote end.  Please "
                                      "note that audit trail recording will be disabled until until the connection "
                                      "to the audit trail server can be reestablished.")
                             .GetString());
    m_writeTimer.Stop();
    // This also clears the in-flight mark, so a packet that was only partly written remains first
    // in the queue and ShowQueue still counts it.
    CloseSocket();
    ShowConnection();
    ShowQueue();
    ShowLastEntry(OSPTranslate("No Audit Entry Sent Yet"), CString());
}

BOOL CAuditTrailCommDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_AUDIT_PACKET:
        // The message hands over an array made with new[], so it has to be freed here even though
        // its content is ignored.
        delete[] reinterpret_cast<BYTE*>(wParam);  // whatever the server says is not used
        break;
    case WM_AUDIT_CLOSED:
        OnConnectionClosed();
        break;
    case WM_AUDIT_CONNECTED:
        // A notification still waiting from an earlier, closed socket must not settle the present
        // attempt. The pointer is only compared, never followed.
        if (m_socket && reinterpret_cast<COCPOrvaneSocket*>(lParam) == m_socket.get())
            OnConnectFinished(static_cast<int>(wParam));
        break;
    case WM_AUDIT_ERROR:
        // A failed send (a reset) ends the connection as a close does; the
        // packet being written stays first in the queue.
        if (wParam == OCP_SOCKET_ERROR_SEND && m_socket && reinterpret_cast<COCPOrvaneSocket*>(lParam) == m_socket.get())
            OnConnectionClosed();
        break;
    default:
        return COCTRLPDialog::OnWndMsg(message, wParam, lParam, result);
    }
    if (result)
        *result = 0;
    return TRUE;
}

void CAuditTrailCommDlg::OnTimer(UINT_PTR id)
{
    if (m_writeTimer.IsTimerID(id)) {
        // Each start serves one look; Flush starts the timer again if bytes are still waiting.
        m_writeTimer.Stop();
        Flush();
        return;
    }
    if (!m_connectTimer.IsTimerID(id)) {
        COCTRLPDialog::OnTimer(id);
        return;
    }
    // Stopped before the message box so that the time-out is not reported again while the box is
    // open.
    m_connectTimer.Stop();
    m_connecting = FALSE;
    OSPMessageBoxWarning(OSPTranslate("Unable To Connect To Audit Trail Server"),
                         OSPTranslateFormat("The connection attempt with the audit trail server at %s port %lu timed "
                                            "out.  Please note that audit trail recording will be disabled until "
                                            "until the connection to the audit trail server can be reestablished.")
                             .GetString(),
                         m_address.GetString(), static_cast<unsigned long>(m_port));
    CloseSocket();
    ShowConnection();
}

// FALSE does not mean that the packet was refused: it is also the result when the packet was
// queued but there is no connection. A caller that queues it again on FALSE could store it twice.
BOOL CAuditTrailCommDlg::QueuePacket(std::vector<BYTE> packet)
{
    if (packet.empty())
        return FALSE;
    // The header fields may be read only when the packet is long enough to hold them. A shorter
    // one is still queued, just not shown.
    if (packet.size() >= kAuditTrailPacketMinimumSize) {
        const auto* head = reinterpret_cast<const tagAuditTrailPacket*>(packet.data());
        const char* text = AuditTrailPacketText(packet.data(), static_cast<DWORD>(packet.size()));
        CString shown(text ? text : "");
        // A text of 2000 characters is shown as its first 512 and "...", 515 in all. The queued
        // packet keeps the full text.
        if (shown.GetLength() > kShownTextLength)
            shown = shown.Left(kShownTextLength) + "...";
        CString description;
        description.Format("Who Am I: %s, %s, %s, %s, %s\nPatient: %s\nData: %s",
                           Field(head->computerName, 64).GetString(), Field(head->windowsUser, 64).GetString(),
                           Field(head->programUser, 64).GetString(), Field(head->ipAddress, 64).GetString(),
                           Field(head->auditTrailId, 128).GetString(), Field(head->patientName, 128).GetString(),
                           shown.GetString());
        ShowLastEntry(GetAuditTrailEventTypeName(head->eventType), description);
    }
    // Queued before any attempt to send, so a packet that arrives while offline waits its turn.
    if (!theAuditTrailSendQueue.Add(packet.data(), static_cast<DWORD>(packet.size())))
        return FALSE;
    ShowQueue();
    return Flush();
}

// Sends in queue order, one packet at a time. With A and B queued, A is handed to the socket and
// the write timer started; once its bytes are gone, the timer's call removes A and hands over B.
// TRUE therefore means that nothing failed, not that the queue is empty.
BOOL CAuditTrailCommDlg::Flush()
{
    if (!IsConnected())
        return FALSE;
    // A call made from within the loop leaves the work to the outer one, so the same first packet
    // is not sent twice.
    if (m_flushing)
        return TRUE;
    m_flushing = TRUE;
    BOOL sent = TRUE;
    for (;;) {
        if (m_firstInFlight) {
            // SendPacket only hands the bytes to the socket. The packet leaves the queue when none
            // are left unwritten, so a connection that breaks before then does not lose it.
            if (m_socket->GetQueuedByteCount() > 0) {
                // Still being written: looked at again shortly.
                m_writeTimer.Start(this, kWritePoll);
                break;
            }
            m_firstInFlight = FALSE;
            theAuditTrailSendQueue.RemoveFirst();
            ShowQueue();
        }
        std::vector<BYTE> packet;
        if (!theAuditTrailSendQueue.PeekFirst(packet))
            break;
        // The connection is tested again because it can end during the send. The mark is then not
        // set, and the packet stays first in the queue.
        if (m_socket->SendPacket(packet.data(), static_cast<DWORD>(packet.size())) < 0 || !IsConnected()) {
            sent = FALSE;
            break;
        }
        m_firstInFlight = TRUE;
    }
    ShowQueue();
    m_flushing = FALSE;
    return sent;
}

void CAuditTrailCommDlg::SetEntry(UINT id, UINT bitmap, const CString& title, const CString& description,
                                  COLORREF colour)
{
    // Without a window there is nothing to update, so queueing and sending can go on without the
    // list.
    if (!m_status.GetSafeHwnd())
        return;
    // The first use of an id adds the entry; later uses replace its picture and texts, so each id
    // keeps a single entry.
    if (m_status.FindListOfId(id) == nullptr) {
        m_status.AddButton(id, bitmap, title, description, 0, TRUE, RGB(0, 0, 0), RGB(64, 64, 64), nullptr, nullptr,
                           RGB(255, 0, 255));
    } else {
        m_status.SetButtonBitmap(id, bitmap);
        m_status.SetButtonText(id, title);
        m_status.SetButtonSubText(id, description);
    }
    m_status.SetButtonBackground(id, colour);
    m_status.Redraw();
}

void CAuditTrailCommDlg::ShowConnection()
{
    if (IsConnected()) {
        CString description;
        description.Format(OSPTranslateFormat("Connected to %s port %lu").GetString(), m_address.GetString(),
                           static_cast<unsigned long>(m_port));
        SetEntry(kConnectionEntry, kConnectedBitmap, OSPTranslate("Audit Trail Server Connected"), description,
                 kConnectionColour);
    } else {
        SetEntry(kConnectionEntry, kNotConnectedBitmap, OSPTranslate("Not Connected To Audit Trail Server"),
                 OSPTranslate("You are not currently connected to an Audit Trail server."), kConnectionColour);
    }
}

void CAuditTrailCommDlg::ShowQueue()
{
    // The count includes the packet being written, as it is removed only afterwards; the empty
    // text thus appears once the last one has left the socket.
    const int count = theAuditTrailSendQueue.GetCount();
    if (count > 0) {
        CString title;
        title.Format(OSPTranslateFormat("There Are Currently %ld Packets In Queue To Be Sent").GetString(),
                     static_cast<long>(count));
        SetEntry(kQueueEntry, kEntryBitmap, title, OSPTranslate("These packets are waiting to be sent to the server."),
                 kEntryColour);
    } else {
        SetEntry(kQueueEntry, kEntryBitmap, OSPTranslate("Send Queue Empty"),
                 OSPTranslate("All of the audit trail packets have been sent to the remote server."), kEntryColour);
    }
}

void CAuditTrailCommDlg::ShowLastEntry(const CString& title, const CString& description)
{
    SetEntry(kLastEntry, kEntryBitmap, title, description, kEntryColour);
}

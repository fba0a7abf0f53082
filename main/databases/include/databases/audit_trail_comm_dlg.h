// CAuditTrailCommDlg ("Audit Trail Communications"): the modeless window of
// the audit trail's server mode. It owns the packet socket to the server,
// connects (giving up after 10 s), sends the send queue's packets in order
// and shows the connection, the queue and the last event in its status
// list. A packet leaves the queue (and the cache file) only once the socket
// has written all its bytes: bytes still waiting in the socket when the
// server closes are sent again after the next connect.
#pragma once

#include <memory>
#include <vector>

#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "platform/afx.h"
#include "utility_ui/packet_socket.h"
#include "utility_ui/window_timer.h"

class CAuditTrailCommDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 296;
    static constexpr UINT IDC_STATUS = 1544;
    static constexpr UINT WM_AUDIT_PACKET = 2466;
    static constexpr UINT WM_AUDIT_CLOSED = 2467;
    static constexpr UINT WM_AUDIT_CONNECTED = 2468;
    static constexpr UINT WM_AUDIT_ERROR = 2469;
    static constexpr UINT kConnectionEntry = 4096;
    static constexpr UINT kLastEntry = 4097;
    static constexpr UINT kQueueEntry = 4098;
    static constexpr UINT kConnectTimeout = 10000;
    // How often a packet still being written is looked at again.
    static constexpr UINT kWritePoll = 20;

    CAuditTrailCommDlg();
    ~CAuditTrailCommDlg() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

    // Starts connecting to the configured server; TRUE while an attempt is
    // under way or once one started.
    BOOL Connect();
    // Shows the packet as the last entry, queues it (the cache is written)
    // and flushes; FALSE for an empty packet or when nothing could be sent.
    BOOL QueuePacket(std::vector<BYTE> packet);
    // Sends queued packets while connected; FALSE when not connected or a
    // send failed (the packet stays first in the queue).
    BOOL Flush();
    BOOL IsConnected();
    BOOL IsConnecting() const { return m_connecting; }

    COCTRLPGraphicButtonListCtrl& GetStatusList() { return m_status; }

protected:
    void CreateControls() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnTimer(UINT_PTR id) override;

private:
    void OnConnectFinished(int error);
    void OnConnectionClosed();
    void CloseSocket();
    void SetEntry(UINT id, UINT bitmap, const CString& title, const CString& description, COLORREF colour);
    void ShowConnection();
    void ShowQueue();
    void ShowLastEntry(const CString& title, const CString& description);

    COCTRLPGraphicButtonListCtrl m_status;
    std::unique_ptr<COCPOrvaneSocket> m_socket;
    BOOL m_connecting = FALSE;
    BOOL m_flushing = FALSE;
    // The queue's first packet was handed to the socket and is being written.
    BOOL m_firstInFlight = FALSE;
    COSPTimer m_connectTimer;
    COSPTimer m_writeTimer;
    CString m_address;
    UINT m_port = 0;
};

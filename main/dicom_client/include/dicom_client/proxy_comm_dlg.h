// CProxyCommDlg ("Proxy Communication Status"): one image request to the
// proxy server over the packet socket, run modally on the user-interface
// thread, showing the proxy's status packets as rows. The caller fills
// m_request (and the proxy settings, TakeSettings) before DoModal: OK when
// the proxy closed the connection after the request was sent without an
// error; Cancel otherwise, with the proxy's reason in OSPLastError when it
// gave one. An error, a full proxy or a damaged packet keep the window open
// for the operator's Cancel.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "controls/tree_view.h"
#include "dicom_client/proxy_log.h"
#include "dicom_client/proxy_packets.h"
#include "platform/ui/animate_ctrl.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"
#include "utility_ui/packet_socket.h"

class CProgramConfiguration;

// The socket's notifications to the window.
inline constexpr UINT kProxyPacketMessage = 0x9A2;
inline constexpr UINT kProxyClosedMessage = 0x9A3;
inline constexpr UINT kProxyConnectMessage = 0x9A4;
inline constexpr UINT kProxySocketErrorMessage = 0x9A5;

class CProxyCommDlg : public CDialog {
public:
    static constexpr UINT IDD = 201;

    explicit CProxyCommDlg(CWnd* parent = nullptr);
    ~CProxyCommDlg() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnCancel() override;

    // The proxy address and port, the logging and display switches and the
    // log folder from the program's configuration.
    void TakeSettings(const CProgramConfiguration& configuration);
    // Fills the request: the level from the UIDs given, every text cut to 63.
    void SetRequest(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                    const char* computerName, const char* userName, const char* serverName);

    // One packet as the socket delivered it (the caller keeps the bytes).
    void HandlePacket(const BYTE* data, size_t length);
    void HandleConnectionClosed();
    void HandleConnectFinished(int error);

    // The rows as shown: item text and status text, in display order.
    std::vector<std::pair<std::string, std::string>> GetRows();
    CString GetByteCounterText() const;
    BOOL IsConnected() const { return m_connected; }
    BOOL HasError() const { return m_error; }
    CButton& CancelButton() { return m_cancel; }
    // The clip 13016, playing without end while the window is open.
    CAnimateCtrl& Animation() { return m_animation; }

    tagProxyImageRequest m_request;
    CString m_proxyAddress;
    UINT m_proxyPort = 650;
    BOOL m_showWindow = TRUE;
    BOOL m_logCommunications = FALSE;
    CString m_logFolder;
    int m_logFilesKept = 10;

protected:
    void CreateControls() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    HTREEITEM AddRow(const char* item, const char* status, HTREEITEM parent = TVI_ROOT);
    // Ends the exchange on the proxy's failure: the row, the log, the last
    // error and the closed socket; the window stays for the operator.
    void FailExchange(const char* caption, const char* text, const char* lastError);

    COCPOrvaneSocket m_socket;
    CProxyLog m_log;
    BOOL m_connected = FALSE;
    BOOL m_error = FALSE;
    CStatic m_heading, m_counter;
    CAnimateCtrl m_animation;
    COCTRLPTreeViewCtrl m_list;
    CButton m_cancel;
    HTREEITEM m_connectingRow = nullptr;
};

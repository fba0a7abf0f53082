// Finding the site's KRM Data Servers on the local network: one UDP ping
// broadcast, the answers collected for a few seconds in a dialog that counts
// down, and the discovery run that turns the answers into server
// definitions of the program's DICOM server list.
//
// Any host on the network can answer, so an answer is checked before it is
// kept: both AE titles must be 1 to 16 printable characters ending in a NUL
// inside their 40-byte field, the port 1 to 65535; others are ignored, and
// one dialog keeps at most kMaximumPingAnswers answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "platform/ui/list_ctrl.h"
#include "utility_ui/broadcast_socket.h"
#include "utility_ui/window_timer.h"

// One answer of a data server (256 bytes, little-endian). The address field
// holds, once received, the sender's IPv4 address as dotted-decimal text.
struct tagSocketServerPingResponse {
    uint32_t serverPort;
    uint32_t serverType;  // 1 data storage, 2 data retrieval, 4 worklist, 8 printer
    char serverAeTitle[40];
    char clientAeTitle[40];
    char address[168];
};
static_assert(sizeof(tagSocketServerPingResponse) == 256);

inline constexpr UINT WM_QM_PING_RESPONSE = WM_USER + 1000;
inline constexpr int kMaximumPingAnswers = 256;
inline constexpr int kMaximumAeTitleLength = 16;
inline constexpr UINT kDefaultDiscoveryPort = 34567;
inline constexpr UINT kDefaultDiscoveryReplyPort = 38000;
inline constexpr UINT kDiscoveredClientPort = 1004;

// Reads one received block (size bytes; missing bytes count as zero) into
// the record, with the sender's address (network byte order) as its address
// text. FALSE when the answer is to be ignored.
BOOL ReadPingResponse(const void* block, size_t size, uint32_t senderAddress, tagSocketServerPingResponse& record);
// The ping: the reply port in the first four bytes, then zeros.
void MakePingRequest(UINT replyPort, BYTE (&request)[256]);

class CFindKRMDataServersDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 8000;
    static constexpr UINT IDC_HEADING = 1021;
    static constexpr UINT IDC_COUNTDOWN = 8001;
    static constexpr UINT IDC_RESULTS = 1049;

    explicit CFindKRMDataServersDlg(CWnd* parent = nullptr);
    ~CFindKRMDataServersDlg() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnOK() override;
    // The "Stop Searching" button (control 2): the dialog stays open.
    void OnCancel() override;
    void OnStopSearching();
    void UpdateCountdown();
    void SendPing();
    // Takes an answer block (freed here in every case).
    void ReceiveAnswer(BYTE* block, uint32_t senderAddress);

    std::vector<tagSocketServerPingResponse> records;  // in arrival order
    UINT searchTime = 5000;
    UINT destinationPort = kDefaultDiscoveryPort;
    UINT replyPort = kDefaultDiscoveryReplyPort;
    BOOL closeWhenDone = TRUE;
    ULONG secondsLeft = 0;

    CListCtrl& GetResultList() { return m_results; }
    COCTRLPColorStatic& GetCountdownText() { return m_countdown; }
    COCTRLPButtonWithHelp& GetStopButton() { return m_stop; }
    COSPTimer& GetCountdownTimer() { return m_countdownTimer; }
    COSPTimer& GetSearchTimer() { return m_searchTimer; }

protected:
    void CreateControls() override;
    void OnTimer(UINT_PTR id) override;

private:
    COCTRLPButtonWithHelp m_stop, m_ok;
    COCTRLPColorStatic m_heading, m_countdown;
    CListCtrl m_results;
    COSPTimer m_countdownTimer, m_searchTimer;
    std::mutex m_lock;
    COSPBroadcast m_listener;
};

// How the run shows the dialog; tests replace it. Null restores DoModal.
using FindDataServersRunner = std::function<INT_PTR(CFindKRMDataServersDlg&)>;
void SetFindDataServersRunner(FindDataServersRunner runner);

// The discovery run: takes the previous run's definitions out of the
// program's server list; when auto-discovery is on, runs the dialog and adds
// a definition for every answer from a host the list does not hold. Returns
// the number of definitions added.
int RunDataServerDiscovery();
// Installs the dialog as the server list's discovery (the answers of one
// modal run over the owner).
void InstallFindDataServers();

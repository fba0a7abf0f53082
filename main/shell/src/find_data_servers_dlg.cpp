#include "shell/find_data_servers_dlg.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "dicom_client/data_server_discovery.h"
#include "dicom_client/server_list.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"

namespace {

FindDataServersRunner& Runner()
{
    static FindDataServersRunner runner;
    return runner;
}

// 1 to 16 printable characters with their NUL inside the field.
BOOL IsAcceptableAeTitle(const char* field, size_t size)
{
    const void* end = std::memchr(field, 0, size);
    if (!end)
        return FALSE;
    const size_t length = static_cast<const char*>(end) - field;
    if (length == 0 || length > static_cast<size_t>(kMaximumAeTitleLength))
        return FALSE;
    return std::all_of(field, field + length, [](char c) { return c >= 0x20 && c <= 0x7E; });
}

CString AddressText(uint32_t senderAddress)
{
    in_addr address{};
    address.s_addr = senderAddress;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address, text, sizeof text))
        return CString();
    return CString(text);
}

void StyleText(COCTRLPColorStatic& text, BOOL wrap)
{
    text.SetCenter(TRUE);
    text.SetVerticalCenter(TRUE);
    text.SetWordBreak(wrap);
    text.fontDescription.lfWidth = 120;
    text.fontDescription.lfWeight = 700;
    text.ResetFont();
    text.SetColorAndWeight(RGB(0xFF, 0xFF, 0xFF), TRUE);
    text.background.SetGradient(0xAF0000, 0x800000, 4);
    text.Invalidate();
}

}  // namespace

BOOL ReadPingResponse(const void* block, size_t size, uint32_t senderAddress, tagSocketServerPingResponse& record)
{
    std::memset(&record, 0, sizeof record);
    if (block)
        std::memcpy(&record, block, std::min(size, sizeof record));
    if (record.serverPort < 1 || record.serverPort > 65535)
        return FALSE;
    if (!IsAcceptableAeTitle(record.serverAeTitle, sizeof record.serverAeTitle) ||
        !IsAcceptableAeTitle(record.clientAeTitle, sizeof record.clientAeTitle))
        return FALSE;
    std::memset(record.address, 0, sizeof record.address);
    const CString address = AddressText(senderAddress);
    std::strncpy(record.address, address, sizeof record.address - 1);
    return TRUE;
}

void MakePingRequest(UINT replyPort, BYTE (&request)[256])
{
    std::memset(request, 0, sizeof request);
    const uint32_t port = replyPort;
    for (int i = 0; i < 4; ++i)
        request[i] = static_cast<BYTE>(port >> (8 * i));
}

CFindKRMDataServersDlg::CFindKRMDataServersDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Find KRM Data Servers");
}

CFindKRMDataServersDlg::~CFindKRMDataServersDlg()
{
    m_listener.Close();
}

void CFindKRMDataServersDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_heading.Create("Looking for KRM Data Servers on this network ...", WS_CHILD | WS_VISIBLE,
                     CRect(10, 10, 590, 50), this, IDC_HEADING);
    m_countdown.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 56, 590, 84), this, IDC_COUNTDOWN);
    m_results.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, CRect(10, 90, 590, 290), this,
                     IDC_RESULTS);
    m_stop.Create("Stop Searching", child, CRect(10, 300, 295, 350), this, IDCANCEL);
    m_ok.Create("OK", child, CRect(305, 300, 590, 350), this, IDOK);
    SetWindowPos(nullptr, 0, 0, 600, 360, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CFindKRMDataServersDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    StyleText(m_heading, TRUE);
    StyleText(m_countdown, FALSE);
    secondsLeft = searchTime / 1000;
    UpdateCountdown();

    StyleHelpButton(&m_ok, 146, RGB(0xC0, 0xC0, 0xC0), nullptr, FALSE, RGB(255, 0, 255));
    m_ok.SetHelpText(OSPTranslate("Accepts this list of KRM Data Servers"));
    StyleHelpButton(&m_stop, 8001, RGB(0xFF, 0xFF, 0xFF), nullptr, FALSE, RGB(255, 0, 255));
    m_stop.SetHelpText(OSPTranslate("Stops the search for KRM Data Servers"));

    m_results.InsertColumn(0, OSPTranslate("Server AE Title"));
    m_results.InsertColumn(1, OSPTranslate("IP Address"));
    m_results.InsertColumn(2, OSPTranslate("Server Port"));
    m_results.InsertColumn(3, OSPTranslate("Client AE Title To Use"));
    m_results.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    OSPListAutoSizeColumns(&m_results, 50, 40);

    MapMessage(WM_QM_PING_RESPONSE, [this](WPARAM block, LPARAM address) -> LRESULT {
        ReceiveAnswer(reinterpret_cast<BYTE*>(block), static_cast<uint32_t>(address));
        return 0;
    });
    m_listener.SetTargetWindow(GetSafeHwnd());
    m_listener.SetMessage(WM_QM_PING_RESPONSE);
    m_listener.Listen(replyPort);
    SendPing();

    if (searchTime != 0) {
        m_countdownTimer.Start(this, 1000);
        m_searchTimer.Start(this, searchTime);
    }
    CenterWindow();
    return TRUE;
}

BOOL CFindKRMDataServersDlg::DestroyWindow()
{
    m_countdownTimer.Stop();
    m_searchTimer.Stop();
    return COCTRLPDialog::DestroyWindow();
}

void CFindKRMDataServersDlg::SendPing()
{
    BYTE request[256];
    MakePingRequest(replyPort, request);
    m_listener.Send(request, destinationPort);
}

void CFindKRMDataServersDlg::UpdateCountdown()
{
    CString text;
    if (secondsLeft == 0) {
        text = OSPTranslate("Waiting for the user to click the 'OK' button");
        m_countdownTimer.Stop();
    } else if (secondsLeft == 1) {
        text = OSPTranslate("Checking for another 1 second");
    } else {
        text.Format(OSPTranslate("Checking for another %lu seconds"), secondsLeft);
    }
    m_countdown.SetTextNow(text);
    m_countdown.UpdateWindow();
}

void CFindKRMDataServersDlg::OnTimer(UINT_PTR id)
{
    if (m_countdownTimer.IsTimerID(id)) {
        if (secondsLeft > 0)
            --secondsLeft;
        UpdateCountdown();
        if (secondsLeft == 0)
            m_countdownTimer.Stop();
    } else if (m_searchTimer.IsTimerID(id)) {
        m_searchTimer.Stop();
        if (closeWhenDone) {
            OnOK();
            return;
        }
        m_stop.ShowWindow(SW_HIDE);
    }
    COCTRLPDialog::OnTimer(id);
}

void CFindKRMDataServersDlg::OnOK()
{
    EndDialog(IDOK);
}

void CFindKRMDataServersDlg::OnCancel()
{
    OnStopSearching();
}

void CFindKRMDataServersDlg::OnStopSearching()
{
    m_searchTimer.Stop();
    m_stop.ShowWindow(SW_HIDE);
    secondsLeft = 0;
    UpdateCountdown();
}

void CFindKRMDataServersDlg::ReceiveAnswer(BYTE* block, uint32_t senderAddress)
{
    tagSocketServerPingResponse record;
    const BOOL good = block && ReadPingResponse(block, OSP_BROADCAST_DATAGRAM_SIZE, senderAddress, record);
    if (block)
        OSPFreeBroadcastDatagram(reinterpret_cast<WPARAM>(block));
    if (!good)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    if (records.size() >= static_cast<size_t>(kMaximumPingAnswers))
        return;
    const int row = m_results.InsertItem(0, record.serverAeTitle);
    m_results.SetItemText(row, 1, record.address);
    CString port;
    port.Format("%lu", static_cast<unsigned long>(record.serverPort));
    m_results.SetItemText(row, 2, port);
    m_results.SetItemText(row, 3, record.clientAeTitle);
    OSPListAutoSizeColumns(&m_results, 50, 40);
    records.push_back(record);
}

void SetFindDataServersRunner(FindDataServersRunner runner)
{
    Runner() = std::move(runner);
}

namespace {

INT_PTR RunFindDialog(CFindKRMDataServersDlg& dialog)
{
    const FindDataServersRunner& runner = Runner();
    return runner ? runner(dialog) : dialog.DoModal();
}

UINT ConfiguredDiscoveryPort()
{
    const int32_t port = theConfiguration.m_discoveryPort;
    return port > 0 && port <= 65535 ? static_cast<UINT>(port) : kDefaultDiscoveryPort;
}

}  // namespace

int RunDataServerDiscovery()
{
    DicomServerList& servers = theDicomServers();
    servers.RemoveTemporary();
    if (!theConfiguration.m_discoveryOption)
        return 0;
    CFindKRMDataServersDlg dialog(nullptr);
    dialog.destinationPort = ConfiguredDiscoveryPort();
    dialog.closeWhenDone = TRUE;
    if (RunFindDialog(dialog) == IDCANCEL)
        return 0;
    int added = 0;
    for (const tagSocketServerPingResponse& record : dialog.records) {
        if (record.address[0] == '\0' || servers.FindByHost(record.address))
            continue;
        CKoDicomServerEntry entry;
        entry.m_serverType = record.serverType;
        entry.m_enabled = 1;
        entry.m_name = record.serverAeTitle;
        entry.m_serverAeTitle = record.serverAeTitle;
        entry.m_host = record.address;
        entry.m_port = record.serverPort;
        entry.m_clientAeTitle = record.clientAeTitle;
        entry.m_clientPort = kDiscoveredClientPort;
        servers.AddTemporary(entry, TRUE);
        ++added;
    }
    return added;
}

void InstallFindDataServers()
{
    InstallDataServerDiscovery([](HWND owner) {
        std::vector<DiscoveredDataServer> found;
        CFindKRMDataServersDlg dialog(owner ? CWnd::FromHandle(owner) : nullptr);
        dialog.destinationPort = ConfiguredDiscoveryPort();
        if (RunFindDialog(dialog) == IDCANCEL)
            return found;
        for (const tagSocketServerPingResponse& record : dialog.records) {
            DiscoveredDataServer server;
            server.serverType = record.serverType;
            server.port = record.serverPort;
            server.serverAeTitle = record.serverAeTitle;
            server.clientAeTitle = record.clientAeTitle;
            server.host = record.address;
            found.push_back(server);
        }
        return found;
    });
}

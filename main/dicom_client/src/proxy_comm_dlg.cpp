/*
 * Asks a proxy server for DICOM images over an asynchronous socket and shows the exchange as rows
 * in a dialog. Settings and request must be supplied before the dialog opens, because OnInitDialog
 * displays them and starts connecting at once. From then on the socket reports through window
 * messages, which OnWndMsg hands to the connect, packet and close handlers. These share
 * m_connected and m_error: a close after a successful connect ends the dialog with IDOK, while a
 * noted failure keeps it open for the user to read.
 */
#include "dicom_client/proxy_comm_dlg.h"

#include <QWidget>

#include <cstring>

#include "configuration/program_configuration.h"
#include "utility/byte_size_text.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

constexpr const char* kConnectCaption = "Connect To Proxy Server";

}  // namespace

CProxyCommDlg::CProxyCommDlg(CWnd* parent) : CDialog(IDD, parent)
{
    std::memset(&m_request, 0, sizeof m_request);
    SetTemplateCaption("Proxy Communication Status");
}

// Covers a dialog that goes away without passing through DestroyWindow, which closes the socket
// too.
CProxyCommDlg::~CProxyCommDlg() { m_socket.Close(); }

// Copies the values into members, so the dialog works with the settings as they were at this call
// and does not consult the configuration again.
void CProxyCommDlg::TakeSettings(const CProgramConfiguration& configuration)
{
    configuration.Read([this](const CProgramConfigurationFields& fields) {
        m_proxyAddress = fields.m_proxyAddress;
        m_proxyPort = static_cast<UINT>(fields.m_proxyPort);
        m_showWindow = fields.m_displayDicomCommunicationsWindow != 0;
        m_logCommunications = fields.m_logDicomCommunications != 0;
        m_logFilesKept = fields.m_proxyLogFilesKept;
        return 0;
    });
    m_logFolder = configuration.GetLogsFolder();
}

void CProxyCommDlg::SetRequest(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                               const char* computerName, const char* userName, const char* serverName)
{
    // The struct is later sent as raw bytes, so clearing it keeps text of an earlier request out
    // of the unused ends of the fields.
    std::memset(&m_request, 0, sizeof m_request);
    // The level is derived from the three UIDs rather than passed in, so it cannot be set
    // independently of them.
    m_request.level = ProxyRequestLevelFor(studyUid, seriesUid, sopInstanceUid);
    SetProxyText(m_request.studyUid, studyUid);
    SetProxyText(m_request.seriesUid, seriesUid);
    SetProxyText(m_request.sopInstanceUid, sopInstanceUid);
    SetProxyText(m_request.computerName, computerName);
    SetProxyText(m_request.userName, userName);
    SetProxyText(m_request.serverName, serverName);
}

// Builds a grid of three columns: animation and heading on top, the list across the full width,
// then counter and Cancel button. Row 1 and column 1 take the spare space, so enlarging the window
// enlarges the list.
void CProxyCommDlg::CreateControls()
{
    CDialogLayout layout(this);
    m_animation.Create(WS_CHILD | WS_VISIBLE | ACS_CENTER | ACS_TRANSPARENT, CRect(0, 0, 120, 40), this, 1002);
    m_animation.GetWidget()->setMinimumSize(120, 40);
    m_heading.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(0, 0, 420, 50), this, 1096);
    layout.Add(&m_animation, 0, 0);
    layout.Add(&m_heading, 0, 1, 1, 2);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 420, 220), this, 1049);
    layout.Add(&m_list, 1, 0, 1, 3);
    m_counter.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(0, 0, 200, 30), this, 1098);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 80, 26), this, IDCANCEL);
    layout.Add(&m_counter, 2, 0, 1, 2);
    layout.Add(&m_cancel, 2, 2);
    layout.SetRowStretch(1, 1);
    layout.SetColumnStretch(1, 1);
}

// The length is bounded by the array, so a field whose 64 bytes are all used, with no terminating
// zero, is still read only to its end. The parameter type accepts arrays of exactly 64 characters.
static CString Field(const char (&field)[64]) { return CString(field, static_cast<int>(strnlen(field, sizeof field))); }

// Fills the window and the log before touching the socket, since a connect that fails at once is
// reported from inside this method through HandleConnectFinished.
BOOL CProxyCommDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_cancel.GetWidget()->setToolTip(
        QString::fromUtf8(OSPTranslate("Closes this window or cancels the current operation.").GetString()));
    CString heading;
    heading.Format(OSPTranslate("Querying Images via proxy server\nTarget Dicom Server: %s\nProxy Server IP: %s (%lu)")
                       .GetString(),
                   Field(m_request.serverName).GetString(), m_proxyAddress.GetString(),
                   static_cast<unsigned long>(m_proxyPort));
    m_heading.SetWindowText(heading);
    // A program without the clip among its resources shows no animation.
    if (m_animation.Open(13016))
        m_animation.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1));
    m_list.SetStyle(OCTRLP_TVVS_HEADER, 0, 0, 0);
    m_list.InsertHeaderColumn(0, OSPTranslate("Item"), 130);
    m_list.InsertHeaderColumn(1, OSPTranslate("Status"), 390);
    SetWindowPos(nullptr, 0, 0, 560, 400, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();
    ShowWindow(m_showWindow ? SW_SHOWNORMAL : SW_SHOWMINIMIZED);
    // Comes before the first LogText so that the connection attempt is in the file. The log calls
    // below are made whether or not a file was started.
    if (m_logCommunications)
        OSPStartLogFile(&m_log, "ClientProxy", m_logFolder, "ProxyLog", "LOG", TRUE, m_logFilesKept, TRUE, TRUE,
                        FALSE);

    // The request details are added as children of this row, so its handle is kept.
    m_connectingRow = AddRow(OSPTranslate("Connecting"), OSPTranslate("Attempting connection with proxy server ..."));
    AddRow(OSPTranslate("Request Type:"), ProxyRequestLevelText(m_request.level), m_connectingRow);
    AddRow(OSPTranslate("Study UID:"), Field(m_request.studyUid), m_connectingRow);
    AddRow(OSPTranslate("Series UID:"), Field(m_request.seriesUid), m_connectingRow);
    AddRow(OSPTranslate("Image UID:"), Field(m_request.sopInstanceUid), m_connectingRow);
    AddRow(OSPTranslate("DICOM Server:"), Field(m_request.serverName), m_connectingRow);
    m_log.LogText("Attempting connection with proxy server ...");
    m_log.LogRequest(m_request);

    if (!m_socket.Create()) {
        OSPMessageBoxWarning(OSPTranslate(kConnectCaption), "%s",
                             OSPTranslate("The socket for proxy communications could not be created.").GetString());
        m_log.LogText("UNABLE TO CREATE SOCKET");
        EndDialog(IDCANCEL);
        return TRUE;
    }
    const HWND self = GetSafeHwnd();
    // The targets are set before Connect so that the first event already has a window to go to.
    m_socket.SetPacketTarget(self, kProxyPacketMessage);
    m_socket.SetCloseTarget(self, kProxyClosedMessage);
    m_socket.SetConnectTarget(self, kProxyConnectMessage);
    m_socket.SetErrorTarget(self, kProxySocketErrorMessage);
    m_socket.SetDeliverRecords(TRUE);
    m_socket.SetNoDelay(TRUE);
    m_socket.SetDontLinger(TRUE);
    // WSAEWOULDBLOCK is the normal answer of a non-blocking connect: it is under way, and the
    // outcome arrives as kProxyConnectMessage. Any other error is final and goes straight to the
    // handler.
    if (!m_socket.Connect(m_proxyAddress, m_proxyPort) &&
        static_cast<DWORD>(CAsyncSocket::GetLastError()) != WSAEWOULDBLOCK)
        HandleConnectFinished(CAsyncSocket::GetLastError());
    return TRUE;
}

BOOL CProxyCommDlg::DestroyWindow()
{
    // Closed while the window that receives the socket's messages still exists.
    m_socket.Close();
    // The exchange ends with the window: its log file is complete now.
    if (m_log.IsOpen())
        m_log.Close();
    return CDialog::DestroyWindow();
}

void CProxyCommDlg::OnCancel() { CDialog::OnCancel(); }

// Routes the socket's messages to the handlers; everything else goes to the base class.
BOOL CProxyCommDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case kProxyPacketMessage: {
        // The message carries ownership of the record. It is freed right after HandlePacket, so
        // that method must copy whatever it wants to keep.
        auto* record = reinterpret_cast<_OCPOrvaneSocket_ReceiveBufferPacket*>(wParam);
        if (record)
            HandlePacket(record->data, record->length);
        OCPFreeReceiveBufferPacket(record);
        if (result)
            *result = 0;
        return TRUE;
    }
    case kProxyClosedMessage:
        HandleConnectionClosed();
        return TRUE;
    case kProxyConnectMessage:
        HandleConnectFinished(static_cast<int>(wParam));
        return TRUE;
    // Consumed without action; the dialog reacts to the connect and close messages instead.
    case kProxySocketErrorMessage:
        return TRUE;
    default: return CDialog::OnWndMsg(message, wParam, lParam, result);
    }
}

// Reached from the connect message and directly from OnInitDialog; 0 means connected. An error
// ends the dialog with IDCANCEL, while success sends the request immediately.
void CProxyCommDlg::HandleConnectFinished(int error)
{
    if (error != 0) {
        AddRow(OSPTranslate("Server Unreachable"), OSPTranslate("The proxy server could not be reached"));
        // Closed before the message box, which waits for the user while window messages go on
        // being dispatched.
        m_socket.Close();
        OSPMessageBoxWarning(OSPTranslate(kConnectCaption),
                             OSPTranslate("The proxy server at %s port %lu could not be reached.  Please make sure that "
                                          "the proxy server IP address and port are correct and that the proxy "
                                          "server is running and then retry the operation.")
                                 .GetString(),
                             m_proxyAddress.GetString(), static_cast<unsigned long>(m_proxyPort));
        m_log.LogText("THE PROXY SERVER COULD NOT BE REACHED");
        EndDialog(IDCANCEL);
        return;
    }
    m_connected = TRUE;
    AddRow(OSPTranslate("Connected"), OSPTranslate("Sending image request"));
    m_log.LogText("Connected");
    // The request starts at offset 8 and the bytes before it are left zero here. The packet size
    // must therefore be at least 8 plus the size of m_request, or the copy would run past the
    // array.
    BYTE packet[kProxyRequestPacketSize] = {};
    std::memcpy(packet + 8, &m_request, sizeof m_request);
    m_socket.SendPacket(packet, sizeof packet);
}

// Records a failure without ending the dialog, so the user can read the rows. The caption is
// passed untranslated because it is also the log line; text and lastError must already be in their
// final wording.
void CProxyCommDlg::FailExchange(const char* caption, const char* text, const char* lastError)
{
    AddRow(OSPTranslate(caption), text);
    m_log.LogText(caption);
    OSPLastError = lastError;
    // Set before the socket is closed, so that a close message that follows finds it and leaves
    // the dialog open.
    m_error = TRUE;
    m_socket.Close();
    // A dialog started minimized would otherwise hide the failure.
    if (GetWidget() && GetWidget()->isMinimized())
        ShowWindow(SW_RESTORE);
}

// Logs the raw bytes before parsing, so a damaged packet is in the log too. Packets that hold
// nothing or are not of type kProxyStatus are then ignored; the rest are handled by status code.
void CProxyCommDlg::HandlePacket(const BYTE* data, size_t length)
{
    m_log.LogPacket(data, length);
    const ProxyPacket packet = ParseProxyPacket(data, length);
    if (packet.present && !packet.complete) {
        // Read past its end the packet would give whatever follows it.
        CString text;
        text.Format(OSPTranslate("The proxy server sent a damaged packet of %lu bytes.").GetString(),
                    static_cast<unsigned long>(length));
        FailExchange("The Proxy Server Sent A Damaged Packet", text, text);
        return;
    }
    if (!packet.present || packet.type != kProxyStatus)
        return;
    // kProxyError is taken as the highest known code, so a new status above it needs this bound
    // raised. An unknown code only adds a row and the exchange goes on.
    if ((packet.code >> 32) != 0 || packet.code > kProxyError) {
        AddRow(OSPTranslate("Unknown Status"), OSPTranslate("An unknown status was retruned by the server."));
        m_log.LogText("Unknown Status");
        return;
    }
    switch (packet.code) {
    case kProxyInProgress:
    case kProxyBytesUpdate: {
        CString counter;
        counter.Format(OSPTranslate("%s sent\n%s received").GetString(),
                       OSPFormatByteSize64(packet.bytesSent, FALSE).GetString(),
                       OSPFormatByteSize64(packet.bytesReceived, FALSE).GetString());
        m_counter.SetWindowText(counter);
        // Both codes refresh the counter, but a pure byte update adds neither a row nor a log
        // line.
        if (packet.code == kProxyInProgress) {
            AddRow(packet.statusText, packet.messageText);
            m_log.LogText(packet.statusText);
        }
        break;
    }
    // Does not end the dialog; that happens when the connection closes.
    case kProxyFinished:
        AddRow(OSPTranslate("Completed"), OSPTranslate("The images were successfully retrieved."));
        m_log.LogText("Completed");
        break;
    case kProxyFull: {
        // A full proxy retrieved nothing: the close that follows must not
        // end the exchange as done.
        const CString text =
            OSPTranslate("The proxy server is currently full.  Please wait a moment and then retry the operation.");
        FailExchange("The Proxy Server Is Currently Full", text, text);
        break;
    }
    case kProxyError: {
        CString lastError;
        // The row shows the server's own text, while OSPLastError gets it wrapped in a full
        // sentence for whoever opened the dialog.
        lastError.Format(OSPTranslate("The proxy server reported an error: %s").GetString(),
                         packet.messageText.GetString());
        FailExchange("The Proxy Server Reported An Error", packet.messageText, lastError);
        break;
    }
    default: break;
    }
}

// The row is added even after a failure, but then the dialog stays open until the user closes it.
// Otherwise m_connected picks the result.
void CProxyCommDlg::HandleConnectionClosed()
{
    AddRow(OSPTranslate("Connection Closed"), "");
    if (m_error)
        return;
    m_log.LogText("Connection Closed");
    EndDialog(m_connected ? IDOK : IDCANCEL);
}

// Returns null while the list has no window. Null texts become empty ones, and a null parent puts
// the row at the top level.
HTREEITEM CProxyCommDlg::AddRow(const char* item, const char* status, HTREEITEM parent)
{
    if (!m_list.GetSafeHwnd())
        return nullptr;
    HTREEITEM row = m_list.InsertItem(item ? item : "", parent ? parent : TVI_ROOT);
    m_list.SetItemText(row, 1, status ? status : "");
    if (parent && parent != TVI_ROOT)
        m_list.Expand(parent, FALSE);
    m_list.EnsureVisible(row, FALSE);
    // Repaints at once, so the row is visible before the caller goes on, for example into a
    // message box.
    m_list.RedrawWindow();
    return row;
}

// Flattens the tree into item and status pairs, each top-level row followed by its children:
// Connecting, then its five request details, then Connected. Only these two levels are walked, so
// deeper rows would not appear.
std::vector<std::pair<std::string, std::string>> CProxyCommDlg::GetRows()
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (HTREEITEM node = m_list.GetChildItem(TVI_ROOT); node; node = m_list.GetNextSiblingItem(node)) {
        rows.emplace_back(m_list.GetItemText(node, 0).GetString(), m_list.GetItemText(node, 1).GetString());
        for (HTREEITEM child = m_list.GetChildItem(node); child; child = m_list.GetNextSiblingItem(child))
            rows.emplace_back(m_list.GetItemText(child, 0).GetString(), m_list.GetItemText(child, 1).GetString());
    }
    return rows;
}

// Gives the text last set by HandlePacket, which is empty until the first progress or byte update
// arrives.
CString CProxyCommDlg::GetByteCounterText() const
{
    CString text;
    m_counter.GetWindowText(text);
    return text;
}

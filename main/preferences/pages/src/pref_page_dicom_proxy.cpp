/*
 * Configures image retrieval through a proxy: its address and port, an optional choice of servers
 * it applies to, and an optional server to query afterwards. List rows and combo entries carry an
 * index into theDicomServers as item data, or kNoServer where they stand for no server, while
 * theConfiguration stores names. OnInitDialog reloads the shared list before it fills both
 * controls, and SaveOptions turns indexes back into names. It works through three groups in turn,
 * storing a group before checking it, and stops at the first that fails.
 */
#include "preferences/pages/pref_page_dicom_proxy.h"
#include "controls/dialog_units.h"
#include "preferences/pages/trimmed_text.h"

#include <algorithm>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "dicom_client/server_list.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/combo_helpers.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// A TCP port; a larger number would reach the socket cut to another port.
constexpr UINT kDicomProxyHighestPort = 65535;
// All bits are set, so it can't meet a real index, which counts up from 0. Compare it as a
// DWORD_PTR before any cast: as an int it would become -1.
constexpr DWORD_PTR kNoServer = ~DWORD_PTR{0};

// Callers pass plain English and the translation happens here. The text goes through "%s", so a
// percent sign in it isn't taken for a placeholder.
void DicomProxyWarn(const char* caption, const char* text)
{
    OSPMessageBoxWarning(OSPTranslate(caption), "%s", OSPTranslate(text).GetString());
}

}  // namespace

CPrefPageDICOM_Proxy::CPrefPageDICOM_Proxy() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageDICOM_Proxy";
}

CPrefPageDICOM_Proxy::~CPrefPageDICOM_Proxy() = default;

void CPrefPageDICOM_Proxy::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 180);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    m_enable.Create("Enable proxy image retrieval", kCheckBox, units(7, 4, 300, 12), this, IDC_ENABLE);
    m_addressLabel.Create("Proxy IP Address*:", WS_CHILD | WS_VISIBLE, units(17, 22, 80, 10), this, IDC_ADDRESS_LABEL);
    m_address.Create(kEdit, units(100, 20, 150, 13), this, IDC_ADDRESS);
    m_portLabel.Create("Proxy Port*:", WS_CHILD | WS_VISIBLE, units(17, 39, 80, 10), this, IDC_PORT_LABEL);
    m_port.Create(kEdit | ES_NUMBER, units(100, 37, 60, 13), this, IDC_PORT);
    m_selectServers.Create("Enable Proxy Retrieval for only select DICOM servers*", kCheckBox, units(7, 56, 300, 12),
                           this, IDC_SELECT_SERVERS);
    m_servers.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT,
                     units(17, 70, 306, 60), this, IDC_SERVERS);
    // BS_MULTILINE wraps the long caption over the 20 units of height; without it the caption
    // would be a single line cut off at the edge.
    m_queryAfter.Create("After proxy retrieval, query from specified DICOM server (if disabled, the retrieved data "
                        "will be retrieved from the local database)*",
                        kCheckBox | BS_MULTILINE, units(7, 134, 316, 20), this, IDC_QUERY_AFTER);
    // The 80 units include the opened list. From 158 that reaches 238, past the page height of
    // 180, but the list drops down as a window of its own and isn't clipped by the page.
    m_queryServer.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                         units(17, 158, 200, 80), this, IDC_QUERY_SERVER);
}

BOOL CPrefPageDICOM_Proxy::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPCheckBox* box : {&m_enable, &m_selectServers, &m_queryAfter})
        StyleCheckBox(box);
    StyleBoldStatic(&m_addressLabel, FALSE, TRUE);
    StyleBoldStatic(&m_portLabel, FALSE, TRUE);
    const CProgramConfiguration& store = theConfiguration;
    m_enable.SetCheck(store.m_enableProxyRetrieval ? 1 : 0);
    m_selectServers.SetCheck(store.m_restrictProxyServers ? 1 : 0);
    // SetCheck sends no click, so both handlers are called by hand to give the dependent controls
    // their first state.
    OnEnableClicked();
    OnSelectServersClicked();
    m_address.SetWindowText(store.m_proxyAddress);
    SetDlgItemInt(IDC_PORT, static_cast<UINT>(store.m_proxyPort), FALSE);
    // Check boxes and columns have to be there before FillServerList ticks rows and writes texts
    // into columns 1 to 4.
    OSPListSetCheckBoxes(&m_servers);
    int column = 0;
    for (const char* heading :
         {"Server", "Server AE Title", "Client AE Title", "IP Address (Port)", "Forwarding Restrictions"})
        m_servers.InsertColumn(column++, OSPTranslate(heading));
    // Reloaded ahead of both fills, so that list rows and combo entries hold indexes into the same
    // state of the server list.
    theDicomServers().ReloadIfChanged();
    FillServerList();
    m_queryAfter.SetCheck(store.m_queryAfterProxy ? 1 : 0);
    FillQueryServerList();
    return TRUE;
}

// Shows the retrieval servers and ticks those named in the stored choice. Rows are sorted but keep
// the index from the shared list: with Zeta at 0 and Alpha at 1, row 0 shows Alpha and holds 1.
// Old rows are removed first, so a second call doesn't double them.
void CPrefPageDICOM_Proxy::FillServerList()
{
    m_servers.DeleteAllItems();
    const CStringArray& chosen = theConfiguration.m_proxyServers;
    const DicomServerList& servers = theDicomServers();
    // The rows stand by name, as the list sorts them.
    std::vector<int> retrieval;
    for (int i = 0; i < servers.GetCount(); ++i)
        if (servers.GetAt(i) && servers.GetAt(i)->IsRetrievalServer())
            retrieval.push_back(i);
    // Indexes are sorted instead of entries, which leaves the shared list in its own order;
    // servers with equal names keep their relative order. Null entries were left out above, so the
    // comparison can use GetAt without a test.
    std::stable_sort(retrieval.begin(), retrieval.end(),
                     [&](int a, int b) { return servers.GetAt(a)->m_name.Compare(servers.GetAt(b)->m_name) < 0; });
    for (int i : retrieval) {
        const CKoDicomServerEntry* server = servers.GetAt(i);
        const int row = m_servers.InsertItem(m_servers.GetItemCount(), server->m_name);
        m_servers.SetItemData(row, static_cast<DWORD_PTR>(i));
        BOOL checked = FALSE;
        // Names must match exactly, case included. A stored name that no server carries any more
        // ticks nothing, and is gone from the store once SaveOptions writes the list again.
        for (INT_PTR n = 0; n < chosen.GetSize() && !checked; ++n)
            checked = chosen[n] == server->m_name;
        m_servers.SetCheck(row, checked);
        m_servers.SetItemText(row, 1, server->m_serverAeTitle);
        m_servers.SetItemText(row, 2, server->m_clientAeTitle);
        CString address;
        address.Format("%s (%lu)", server->m_host.GetString(), static_cast<unsigned long>(server->m_port));
        m_servers.SetItemText(row, 3, address);
        CString restrictions = OSPTranslate("None");
        // A server with 3 routing rules reads "3 Defined" in English; one without rules keeps
        // "None".
        if (!server->m_routingRules.empty())
            restrictions.Format(OSPTranslateFormat("%lu Defined").GetString(),
                                static_cast<unsigned long>(server->m_routingRules.size()));
        m_servers.SetItemText(row, 4, restrictions);
    }
    // The placeholder row can be ticked like the others; its kNoServer mark is what keeps it out
    // of CollectCheckedServers.
    if (m_servers.GetItemCount() == 0) {
        const int row = m_servers.InsertItem(0, OSPTranslate("<No Data Storage Servers Specified>"));
        m_servers.SetItemData(row, kNoServer);
    }
    // Column 0 holds the check box beside the name.
    OSPListAutoSizeColumns(&m_servers, 50, 24);
}

// Offers a blank entry for no server beside the retrieval servers, then selects the stored one.
void CPrefPageDICOM_Proxy::FillQueryServerList()
{
    m_queryServer.ResetContent();
    OSPComboAddString(&m_queryServer, "", kNoServer);
    const DicomServerList& servers = theDicomServers();
    for (int i = 0; i < servers.GetCount(); ++i) {
        const CKoDicomServerEntry* server = servers.GetAt(i);
        if (server && server->IsRetrievalServer())
            OSPComboAddString(&m_queryServer, server->m_name, static_cast<DWORD_PTR>(i));
    }
    const CString& stored = theConfiguration.m_proxyServerSetting;
    int chosen = -1;
    // CBS_SORT decides where a name lands, so the stored one is looked up by its text once the box
    // is full. Case is ignored here, unlike for the ticks in FillServerList. The loop stops at the
    // first match.
    for (int i = 0; i < m_queryServer.GetCount() && chosen < 0; ++i) {
        CString text;
        m_queryServer.GetLBText(i, text);
        if (!stored.IsEmpty() && text.CompareNoCase(stored) == 0)
            chosen = i;
    }
    // With nothing stored, or a stored server that is no longer offered, the blank entry is
    // selected, and a save that gets as far as this box then stores an empty name.
    if (chosen < 0)
        OSPComboSelectItemData(&m_queryServer, kNoServer);
    else
        m_queryServer.SetCurSel(chosen);
}

// Turns the ticks back into names, in row order and so sorted by name. Whatever the caller's array
// held before is dropped, and rows without a server behind them are passed over.
void CPrefPageDICOM_Proxy::CollectCheckedServers(CStringArray& names) const
{
    names.RemoveAll();
    for (int row = 0; row < m_servers.GetItemCount(); ++row) {
        const DWORD_PTR data = m_servers.GetItemData(row);
        const CKoDicomServerEntry* server = data == kNoServer ? nullptr : theDicomServers().GetAt(static_cast<int>(data));
        if (server && m_servers.GetCheck(row))
            names.Add(server->m_name);
    }
}

// Covers the address and port only; the server choice and the query options stay usable whether
// the proxy is on or off.
void CPrefPageDICOM_Proxy::OnEnableClicked()
{
    const BOOL enabled = m_enable.GetCheck() != 0;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_addressLabel, &m_portLabel, &m_address, &m_port})
        control->EnableWindow(enabled);
}

// Greyed rows keep their ticks, and SaveOptions stores them even while the restriction is off, so
// the choice is still there when it is turned on again.
void CPrefPageDICOM_Proxy::OnSelectServersClicked() { m_servers.EnableWindow(m_selectServers.GetCheck() != 0); }

BOOL CPrefPageDICOM_Proxy::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ENABLE) {
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        OnEnableClicked();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SELECT_SERVERS) {
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        OnSelectServersClicked();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

// Returns FALSE at the first group that fails, before the later ones are stored. With the proxy on
// and port 0, for example, address and port are stored and the user is warned, but the ticked
// servers and the query server keep their earlier stored values.
BOOL CPrefPageDICOM_Proxy::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const int enabled = m_enable.GetCheck() ? 1 : 0;
    const CString address = TrimmedText(m_address);
    const UINT port = GetDlgItemInt(IDC_PORT, nullptr, FALSE);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_enableProxyRetrieval = enabled;
        fields.m_proxyAddress = address;
        fields.m_proxyPort = static_cast<int32_t>(port);
    });
    if (enabled && address.IsEmpty()) {
        DicomProxyWarn("Invalid Proxy IP Specified", "An invalid proxy IP address was specified.  Please specify the IP address "
                                           "that is to be used for proxy communications.");
        m_address.SetFocus();
        return FALSE;
    }
    // The port is checked only while the proxy is on. 65535 still passes; 65536 doesn't, as cut to
    // 16 bits it would be 0.
    if (enabled && (port == 0 || port > kDicomProxyHighestPort)) {
        DicomProxyWarn("Invalid Proxy Port Specified", "An invalid proxy port number was specified.  Please specify the port "
                                             "number that is to be used for proxy communications.");
        m_port.SetFocus();
        return FALSE;
    }
    const int selectOnly = m_selectServers.GetCheck() ? 1 : 0;
    CStringArray names;
    CollectCheckedServers(names);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_restrictProxyServers = selectOnly;
        fields.m_proxyServers.Copy(names);
    });
    // A restriction needs at least one ticked server, whether or not the proxy itself is enabled;
    // a tick on the placeholder row doesn't count.
    if (selectOnly && names.GetSize() == 0) {
        DicomProxyWarn("Server List Warning", "Warning!  You enabled Proxy for Select Servers but you did not select any "
                                    "servers.  You must either disable this option or select at least one storage "
                                    "server.");
        return FALSE;
    }
    const int queryAfter = m_queryAfter.GetCheck() ? 1 : 0;
    const DWORD_PTR chosen = OSPComboGetSelectedData(&m_queryServer, kNoServer);
    // The test for kNoServer comes before the lookup, so the blank entry yields no server and thus
    // an empty name.
    const CKoDicomServerEntry* server = chosen == kNoServer ? nullptr : theDicomServers().GetAt(static_cast<int>(chosen));
    const CString queryServer = server ? server->m_name : CString();
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_queryAfterProxy = queryAfter;
        fields.m_proxyServerSetting = queryServer;
    });
    // A blank server is accepted as long as the query after retrieval is off.
    if (queryAfter && queryServer.IsEmpty()) {
        DicomProxyWarn("Query Server Selection Warning", "Warning!  You enabled Proxy query after retrieval but you did not "
                                               "select any servers.  You must either disable this option or select a "
                                               "query server.");
        return FALSE;
    }
    return TRUE;
}

void CPrefPageDICOM_Proxy::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Dicom Proxy Retrieval Options"), "");
}

// The server list dialog.
#include "dicom_client/servers_dlg.h"

#include <utility>
#include <vector>

#include "button_pictures.h"
#include "configuration/program_configuration.h"
#include "controls/on_the_fly_dialog.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_client/data_server_discovery.h"
#include "dicom_client/server_definition_dlg.h"
#include "dicom_client/server_list.h"
#include "dicom_client/service_runners.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

const CRect kServersDlgAny(0, 0, 10, 10);
constexpr DWORD kServersDlgChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kServersDlgPush = kServersDlgChild | WS_TABSTOP;
constexpr UINT kAutoDiscoverId = 1108;

CString ServersDlgYesNo(bool value)
{
    return OSPTranslate(value ? "Yes" : "No");
}

CString ServersDlgDefined(size_t count)
{
    if (count == 0)
        return OSPTranslate("None");
    CString text;
    text.Format(OSPTranslate("%lu Defined").GetString(), static_cast<unsigned long>(count));
    return text;
}

}  // namespace

CServersDlg::CServersDlg(CWnd* parent) : CDefinitionListDlg(IDD, parent)
{
    SetTemplateCaption("DICOM Servers");
}

void CServersDlg::CreateControls()
{
    m_title.Create("DICOM Servers", kServersDlgChild, kServersDlgAny, this, IDC_TITLE);
    m_label.Create("Servers:", kServersDlgChild, kServersDlgAny, this, IDC_LABEL);
    CreateList();
    m_discover.Create("Auto Discover", kServersDlgPush, kServersDlgAny, this, kAutoDiscoverId);
    CreateButtons({&m_add, &m_update, &m_delete, &m_verify, &m_ok});
    LayOut(m_title, m_label, {&m_discover, &m_add, &m_update, &m_delete, &m_verify, &m_ok});
}

BOOL CServersDlg::OnInitDialog()
{
    CDefinitionListDlg::OnInitDialog();
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    const char* const headers[] = {"Name",
                                   "Type",
                                   "Server AE Title",
                                   "Server IP Address (Port)",
                                   "Client AE Title",
                                   "Client Port",
                                   "Institution Name",
                                   "Storage Commitment?",
                                   "Generic IPs?",
                                   "Generic AE Titles?",
                                   "Map Dental To CR?",
                                   "Encryption",
                                   "Encryption Information",
                                   "Image Forwarding Pairs",
                                   "Tag Removal",
                                   "Mandatory Tags",
                                   "Name Format",
                                   "Remove Empty?",
                                   "Remove Custom Tags?",
                                   "Split Multi-Frame?"};
    int column = 0;
    for (const char* header : headers)
        m_list.InsertColumn(column++, OSPTranslate(header));
    using namespace qm::dicom_client;
    for (auto [button, picture] : {std::pair{&m_ok, kOkPicture}, {&m_verify, kVerifyPicture},
                                   {&m_update, kUpdatePicture}, {&m_delete, kDeletePicture},
                                   {&m_add, kAddPicture}, {&m_discover, kAutoDiscoverPicture}})
        ShowButtonPicture(*button, picture);
    // No discovery installed: nothing could be found.
    m_discover.EnableWindow(IsDataServerDiscoveryInstalled());
    OSPTranslateWindow(this);
    Refill();
    SetWindowPos(nullptr, 0, 0, 760, 420, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CServersDlg::Refill()
{
    m_filling = TRUE;
    m_list.DeleteAllItems();
    DicomServerList& servers = theDicomServers();
    for (int i = 0; i < servers.GetCount(); ++i) {
        const CKoDicomServerEntry* server = servers.GetAt(i);
        const int row = m_list.InsertItem(i, server->m_name);
        CString text;
        m_list.SetItemText(row, 1, GetServiceTypeNames(server->m_serverType, " / "));
        m_list.SetItemText(row, 2, server->m_serverAeTitle);
        text.Format("%s  (port %lu)", server->m_host.GetString(), static_cast<unsigned long>(server->m_port));
        m_list.SetItemText(row, 3, text);
        m_list.SetItemText(row, 4, server->m_clientAeTitle);
        text.Format("port %lu", static_cast<unsigned long>(server->m_clientPort));
        m_list.SetItemText(row, 5, text);
        m_list.SetItemText(row, 6, server->m_institutionName);
        m_list.SetItemText(row, 7, ServersDlgYesNo(server->HasOption(0x1)));
        m_list.SetItemText(row, 8, ServersDlgYesNo(server->HasOption(0x20)));
        m_list.SetItemText(row, 9, ServersDlgYesNo(server->HasOption(0x40)));
        m_list.SetItemText(row, 10, ServersDlgYesNo(server->HasOption(0x2)));
        m_list.SetItemText(row, 11, GetEncryptionModeName(server->m_encryption));
        m_list.SetItemText(row, 12, server->m_certificateFile);
        m_list.SetItemText(row, 13, ServersDlgDefined(server->m_routingRules.size()));
        m_list.SetItemText(row, 14, ServersDlgDefined(server->m_tagsToRemove.size()));
        m_list.SetItemText(row, 15, ServersDlgDefined(server->m_mandatoryTags.size()));
        m_list.SetItemText(row, 16, server->m_nameFormat);
        m_list.SetItemText(row, 17, ServersDlgYesNo(server->HasOption(0x80)));
        m_list.SetItemText(row, 18, ServersDlgYesNo(server->HasOption(0x4)));
        m_list.SetItemText(row, 19, ServersDlgYesNo(server->HasOption(0x8)));
        m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
        m_list.SetCheck(row, server->m_enabled);
    }
    for (int column = 0; column < m_list.GetColumnCount(); ++column)
        m_list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    m_filling = FALSE;
    UpdateButtons();
}

CKoDicomServerEntry* CServersDlg::Selected(int* index) const
{
    const int i = SelectedRowData();
    if (i < 0)
        return nullptr;
    if (index)
        *index = i;
    return theDicomServers().GetAt(i);
}

void CServersDlg::TakeCheckBoxes()
{
    if (m_filling)
        return;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (CKoDicomServerEntry* server = theDicomServers().GetAt(static_cast<int>(m_list.GetItemData(row))))
            server->m_enabled = m_list.GetCheck(row) ? TRUE : FALSE;
}

void CServersDlg::OnAdd()
{
    TakeCheckBoxes();
    CServerDefinitionDlg dialog(this);
    dialog.m_log = m_log;
    dialog.m_echoFlags = m_flags;
    if (const CKoDicomServerEntry* selected = Selected()) {
        const std::vector<COCTRLPOnTheFlyDialog::ButtonEntry> buttons = {
            {OSPTranslate("Create A New Entry"), 100, 0, RGB(255, 0, 255)},
            {OSPTranslate("Make A Copy Of The Selected Entry"), 101, 0, RGB(255, 0, 255)},
            {OSPTranslate("Cancel"), 102, 0, RGB(255, 0, 255)},
        };
        const int chosen = COCTRLPOnTheFlyDialog::ShowButtonChoice(
            this, OSPTranslate("Copy or Create New?"),
            OSPTranslate("You currently have an entry selected.  Did you want to create a new entry or edit a copy "
                         "of the selected entry?"),
            0, RGB(255, 0, 255), CRect(0, 0, 420, 100), 100, buttons);
        if (chosen != 100 && chosen != 101)
            return;
        if (chosen == 101)
            dialog.m_server.CopyFrom(*selected);
    }
    if (dialog.DoModal() != IDOK)
        return;
    dialog.m_server.m_enabled = TRUE;
    theDicomServers().Add(dialog.m_server, TRUE, TRUE);
    Refill();
}

void CServersDlg::OnUpdate()
{
    TakeCheckBoxes();
    int index = -1;
    const CKoDicomServerEntry* selected = Selected(&index);
    if (!selected)
        return;
    CServerDefinitionDlg dialog(this);
    dialog.m_log = m_log;
    dialog.m_echoFlags = m_flags;
    dialog.m_server.CopyFrom(*selected);
    if (dialog.DoModal() != IDOK)
        return;
    // Removed first, so that an unchanged name stays as it was.
    theDicomServers().Remove(index, TRUE);
    theDicomServers().Add(dialog.m_server, TRUE, TRUE);
    Refill();
}

void CServersDlg::OnDelete()
{
    TakeCheckBoxes();
    int index = -1;
    const CKoDicomServerEntry* selected = Selected(&index);
    if (!selected)
        return;
    if (!OSPMessageBoxYesNo(OSPTranslate("Delete Server Entry"),
                            OSPTranslate("Are you sure you want to delete the '%s' entry?").GetString(),
                            selected->m_name.GetString()))
        return;
    theDicomServers().Remove(index, TRUE);
    Refill();
}

void CServersDlg::OnVerify()
{
    if (const CKoDicomServerEntry* selected = Selected())
        DicomEchoServer(selected, m_log, GetSafeHwnd(), m_flags);
}

void CServersDlg::OnAutoDiscover()
{
    TakeCheckBoxes();
    for (const DiscoveredDataServer& found : DiscoverDataServers(GetSafeHwnd())) {
        if (found.host.IsEmpty() || theDicomServers().FindByHost(found.host))
            continue;
        CKoDicomServerEntry server;
        server.m_serverType = found.serverType;
        server.m_port = found.port;
        server.m_enabled = TRUE;
        server.m_name = found.serverAeTitle;
        server.m_serverAeTitle = found.serverAeTitle;
        server.m_host = found.host;
        server.m_clientAeTitle = found.clientAeTitle;
        server.m_clientPort = 1004;
        theDicomServers().Add(server, TRUE, TRUE);
    }
    Refill();
}

void CServersDlg::OnOK()
{
    TakeCheckBoxes();
    theConfiguration.Save();
    theDicomServers().Save();
    EndDialog(IDOK);
}

BOOL CServersDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kAutoDiscoverId) {
        OnAutoDiscover();
        return TRUE;
    }
    return CDefinitionListDlg::OnCommand(wParam, lParam);
}

/*
 * Lets the user tick which DICOM worklist servers should be queried. Fill lists the enabled
 * worklist servers from the definitions and ticks those whose names are in the WorklistServerList.
 * Each row carries a pointer to its server entry, which OnOK uses to rebuild the list of names and
 * save it. The definitions must not change while the dialog is open, or those pointers would no
 * longer hold.
 */
#include "capture/worklist_server_selection_dlg.h"

#include "capture/worklist_server_list.h"
#include "controls/dialog_styling.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace qm::capture {

namespace {
// The buttons' pictures are drawn on this grey, which stays see-through.
constexpr COLORREF kWorklistServerSelectionDlgButtonGrey = RGB(192, 192, 192);
}  // namespace

CWorklistServerSelectionDlg::CWorklistServerSelectionDlg(WorklistServerList& list, CWnd* parent)
    : CDialog(IDD, parent), m_servers(list)
{
    SetTemplateCaption("Worklist Servers");
}

void CWorklistServerSelectionDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_title.Create("DICOM Worklist Servers That Should Be Queried", child, CRect(10, 8, 610, 30), this, IDC_TITLE);
    m_list.Create(child | WS_BORDER | WS_TABSTOP | LVS_REPORT, CRect(10, 36, 610, 300), this, IDC_LIST);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(350, 306, 476, 346), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, CRect(484, 306, 610, 346), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 620, 356, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CWorklistServerSelectionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleTitleStatic(&m_title, FALSE, TRUE, 0);
    StyleHelpButton(&m_ok, 146, kWorklistServerSelectionDlgButtonGrey, nullptr, FALSE, kWorklistServerSelectionDlgButtonGrey);
    m_ok.SetHelpText(OSPTranslate("Accept the current settings."));
    StyleHelpButton(&m_cancel, 147, kWorklistServerSelectionDlgButtonGrey, nullptr, FALSE, kWorklistServerSelectionDlgButtonGrey);
    m_cancel.SetHelpText(OSPTranslate("Do not change anything."));
    m_tips.Create(this);
    m_tips.AddTool(&m_ok, OSPTranslate("Accept the current settings."));
    m_tips.AddTool(&m_cancel, OSPTranslate("Do not change anything."));
    m_tips.Activate(TRUE);
    // The check box style has to be on before Fill runs, because SetCheck works through the state
    // images that this style brings.
    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    int column = 0;
    // Fill writes its cells by column number, 0 to 4, so the order here and there must agree.
    for (const char* heading :
         {"Worklist Server", "Server AE Title", "Client AE Title", "IP Address (Port)", "Notes"})
        m_list.InsertColumn(column++, OSPTranslate(heading));
    Fill();
    // Called after Fill, so that the rows are there to be measured.
    OSPListAutoSizeColumns(&m_list, 40, 24);
    return TRUE;
}

void CWorklistServerSelectionDlg::Fill()
{
    m_list.DeleteAllItems();
    const DicomServerList& servers = m_servers.GetServerDefinitions();
    for (int i = 0; i < servers.GetCount(); ++i) {
        CKoDicomServerEntry* server = servers.GetAt(i);
        // The same test as IsSelectable in the server list. If the two drift apart, a server could
        // be ticked here and then be skipped by a query.
        if (!server || !server->m_enabled || !server->IsWorklistServer())
            continue;
        // Inserted at the top: the list shows the definitions last first.
        const int row = m_list.InsertItem(0, server->m_name);
        // OnOK gets the server back from this value and not from the row's text or position.
        m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(server));
        // Matching goes by name, so two definitions with the same name are ticked together.
        m_list.SetCheck(row, m_servers.Find(server->m_name));
        m_list.SetItemText(row, 1, server->m_serverAeTitle);
        m_list.SetItemText(row, 2, server->m_clientAeTitle);
        CString address;
        // A host "pacs" with port 104 shows as "pacs (104)".
        address.Format("%s (%lu)", server->m_host.GetString(), static_cast<unsigned long>(server->m_port));
        m_list.SetItemText(row, 3, address);
        m_list.SetItemText(row, 4, server->m_temporary ? OSPTranslate("Auto Discovered") : CString());
    }
    // The placeholder row carries 0 as its data, so OnOK passes over it even if the user ticks its
    // box.
    if (m_list.GetItemCount() == 0)
        m_list.SetItemData(m_list.InsertItem(0, OSPTranslate("<No Worklist Servers Specified>")), 0);
}

void CWorklistServerSelectionDlg::OnOK()
{
    // The selection is rebuilt from the rows alone. If A, B and C were selected and C has since
    // been disabled, C has no row and its name is dropped here.
    m_servers.Clear();
    if (m_servers.GetServerDefinitions().CountWorklistServers() > 0) {
        for (int row = 0; row < m_list.GetItemCount(); ++row) {
            const auto* server = reinterpret_cast<const CKoDicomServerEntry*>(m_list.GetItemData(row));
            // The pointer is tested first because the placeholder row has none.
            if (server && m_list.GetCheck(row))
                m_servers.Add(server->m_name);
        }
    }
    // Saved even when no server is ticked; the next Load then reads the empty list as all enabled
    // worklist servers.
    m_servers.Save();
    EndDialog(IDOK);
}

BOOL CWorklistServerSelectionDlg::PreTranslateMessage(MSG* msg)
{
    // Relayed before the base class handles the message, as the tooltips depend on seeing the
    // mouse messages.
    m_tips.RelayEvent(msg);
    return CDialog::PreTranslateMessage(msg);
}

}  // namespace qm::capture

/*
 * Shows the known imaging plug-ins in a list with check boxes and stores the choice in the
 * manager's on/off list. Fill makes a row for each entry whose plug-in is found and keeps the
 * entry's index as row data; OnOK uses that index to write the check marks back and saves the
 * file. Until OK is pressed the marks live in the list control alone, so cancelling leaves the
 * switches as they were.
 */
#include "capture/ixdll_selection_dlg.h"

#include "capture/ixdll_manager.h"
#include "capture/ixdll_object.h"
#include "capture/ixdll_on_off_list.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/list_control.h"

namespace qm::capture {

CIXDLLSelectionDlg::CIXDLLSelectionDlg(CIXDLLManager& manager, CWnd* parent) : CDialog(IDD, parent), m_manager(manager)
{
    SetTemplateCaption("Enable/Disable IXDLLs");
}

void CIXDLLSelectionDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_prompt.Create("Enable the IXDLLs that are to be visible to this computer.", child, CRect(10, 8, 610, 30), this,
                    IDC_PROMPT);
    m_list.Create(child | WS_BORDER | WS_TABSTOP | LVS_REPORT, CRect(10, 36, 610, 300), this, IDC_LIST);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(440, 310, 520, 340), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, CRect(530, 310, 610, 340), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 620, 350, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CIXDLLSelectionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    StyleLabelStatic(&m_prompt, FALSE, TRUE);
    m_tips.Create(this);
    m_tips.AddTool(&m_ok, "Accept the current settings.");
    m_tips.AddTool(&m_cancel, "Do not change anything.");
    m_tips.Activate(TRUE);
    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    int column = 0;
    // The order of the headings fixes the column numbers 0 to 4 that Fill writes to.
    for (const char* heading :
         {"Imaging Extension", "Supported Modalities", "Description", "Version", "Supported Image Class UIDs"})
        m_list.InsertColumn(column++, heading);
    Fill();
    // Must follow Fill, because the widths are taken from the list's contents.
    OSPListAutoSizeColumns(&m_list, 40, 24);
    return TRUE;
}

// Filling the row texts mounts each plug-in, switched-off ones included. One that fails to load
// still gets a row, with its file title as the name and "<Unknown>" as the description.
void CIXDLLSelectionDlg::Fill()
{
    CIXDLLOnOffList& switches = m_manager.GetOnOffList();
    for (int index = 0; index < switches.GetCount(); ++index) {
        const _IXDLLOnOffEntry& entry = switches.GetEntry(index);
        CIXDLLObject* extension = m_manager.FindByFileName(entry.fileName);
        if (!extension)
            continue;
        const int row = m_list.InsertItem(m_list.GetItemCount(), extension->GetDescriptiveName());
        // Row and entry numbers can differ: if entry 1 of 3 has no plug-in, row 1 stands for entry
        // 2.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(index));
        m_list.SetCheck(row, entry.state == 1);
        m_list.SetItemText(row, 1, extension->GetSupportedModalities());
        m_list.SetItemText(row, 2, extension->GetDescription());
        m_list.SetItemText(row, 3, extension->GetVersionText());
        m_list.SetItemText(row, 4, extension->GetSupportedClassUIDs());
    }
    if (m_list.GetItemCount() == 0)
        m_list.SetItemData(m_list.InsertItem(0, "<No IXDLLs Found>"), kNoEntry);
}

void CIXDLLSelectionDlg::OnOK()
{
    CIXDLLOnOffList& switches = m_manager.GetOnOffList();
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        const DWORD_PTR index = m_list.GetItemData(row);
        // The stored index is checked against the present count before use, and the placeholder is
        // skipped.
        if (index != kNoEntry && static_cast<int>(index) < switches.GetCount())
            switches.SetEntryState(static_cast<int>(index), m_list.GetCheck(row) ? 1 : 0);
    }
    switches.Save();
    EndDialog(IDOK);
}

BOOL CIXDLLSelectionDlg::PreTranslateMessage(MSG* msg)
{
    // The tooltip control sees mouse messages only if they are relayed here, before the dialog
    // handles them.
    m_tips.RelayEvent(msg);
    return CDialog::PreTranslateMessage(msg);
}

}  // namespace qm::capture

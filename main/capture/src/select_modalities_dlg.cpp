/*
 * Lets the user tick DICOM modalities in a list and holds the chosen codes in m_selected.
 * SetSelection has to run before the dialog opens, because OnInitDialog turns m_selected into
 * ticks once. The three selection buttons change the ticks alone; OnOK reads them back into
 * m_selected, and GetSelection copies the result out. Leaving with Cancel therefore keeps the
 * earlier selection.
 */
#include "capture/select_modalities_dlg.h"

#include "controls/dialog_styling.h"
#include "dicom_adapters/modality_tables.h"
#include "platform/ui/control_styles.h"

namespace qm::capture {

CSelectModalitiesDlg::CSelectModalitiesDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Select DICOM Modalities");
}

void CSelectModalitiesDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_promptLabel.Create("", child, CRect(10, 8, 470, 40), this, IDC_PROMPT);
    m_list.Create(child | WS_BORDER | WS_TABSTOP | LVS_REPORT, CRect(10, 44, 470, 380), this, IDC_LIST);
    m_selectAll.Create("Select All", child | WS_TABSTOP, CRect(10, 390, 100, 420), this, IDC_SELECT_ALL);
    m_clear.Create("Clear Selections", child | WS_TABSTOP, CRect(106, 390, 226, 420), this, IDC_CLEAR);
    m_dental.Create("Select Dental", child | WS_TABSTOP, CRect(232, 390, 330, 420), this, IDC_SELECT_DENTAL);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(300, 430, 380, 460), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, CRect(390, 430, 470, 460), this, IDCANCEL);
    MapCommand(IDC_SELECT_ALL, [this] { TickAll(TRUE); });
    MapCommand(IDC_CLEAR, [this] { TickAll(FALSE); });
    MapCommand(IDC_SELECT_DENTAL, [this] { TickDental(); });
    SetWindowPos(nullptr, 0, 0, 480, 470, SWP_NOMOVE | SWP_NOZORDER);
}

// An id that is not listed yields the Cancel button, so the returned reference is valid for
// whatever id is passed.
CButton& CSelectModalitiesDlg::GetButton(UINT id)
{
    switch (id) {
    case IDOK:
        return m_ok;
    case IDC_SELECT_ALL:
        return m_selectAll;
    case IDC_CLEAR:
        return m_clear;
    case IDC_SELECT_DENTAL:
        return m_dental;
    default:
        return m_cancel;
    }
}

BOOL CSelectModalitiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    StyleLabelStatic(&m_promptLabel, FALSE, TRUE);
    m_promptLabel.SetTextNow(m_prompt);
    // The rows have to exist before the codes in m_selected can be ticked.
    FillModalityListCtrl(&m_list, true, false);
    CheckModalitiesInListCtrl(&m_list, m_selected);
    return TRUE;
}

void CSelectModalitiesDlg::TickAll(BOOL on)
{
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        m_list.SetCheck(i, on);
}

void CSelectModalitiesDlg::TickDental()
{
    // Clearing first makes this a replacement: a modality ticked earlier that is not in the dental
    // set does not stay ticked.
    TickAll(FALSE);
    CStringArray dental;
    for (const char* code : {"IO", "PX", "DX", "XC", "CR", "ES", "OT", "CT"})
        dental.Add(code);
    CheckModalitiesInListCtrl(&m_list, dental);
}

void CSelectModalitiesDlg::OnOK()
{
    // The ticks are read before EndDialog, while the list control still exists.
    GetCheckedModalities(&m_list, m_selected);
    EndDialog(IDOK);
}

// Replaces the selection with the codes in the text; null or empty text leaves nothing selected.
// Codes are neither checked nor compared, so one named twice is stored twice.
void CSelectModalitiesDlg::SetSelection(const char* text)
{
    m_selected.RemoveAll();
    const CString list(text ? text : "");
    int start = 0;
    // Tokenize sets start negative when no token is left, and that ends the loop. "CR, DX/CT"
    // gives CR, DX and CT, with the comma and the blank after it adding no empty code.
    for (CString code = list.Tokenize(",;\t/\\ ", start); start >= 0; code = list.Tokenize(",;\t/\\ ", start))
        if (!code.IsEmpty())
            m_selected.Add(code);
}

void CSelectModalitiesDlg::GetSelection(CStringArray& out) const
{
    out.RemoveAll();
    for (INT_PTR i = 0; i < m_selected.GetSize(); ++i)
        out.Add(m_selected[i]);
}

}  // namespace qm::capture

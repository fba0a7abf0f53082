/*
 * Shows a checkable list of DICOM tags and gives back the checked ones. SelectServerTags copies
 * the caller's tags into the dialog, OnInitDialog checks the rows that match them, and OnOK
 * rebuilds the list from the checks. The caller's vector is replaced only after OK.
 */
#include "dicom_client/select_tags_dlg.h"

#include <algorithm>

#include "dicom_adapters/dicom_list_views.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/cursor.h"

namespace {

const CRect kSelectTagsDlgAny(0, 0, 10, 10);
constexpr DWORD kSelectTagsDlgChild = WS_CHILD | WS_VISIBLE;

}  // namespace

CSelectTagsDlg::CSelectTagsDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Select DICOM Tags");
}

void CSelectTagsDlg::CreateControls()
{
    CDialogLayout layout(this);
    m_title.Create("", kSelectTagsDlgChild | SS_LEFT, kSelectTagsDlgAny, this, IDC_PROMPT);
    // LVS_SINGLESEL limits the highlighted row only; any number of boxes can still be checked.
    m_list.Create(kSelectTagsDlgChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                  CRect(0, 0, 620, 360), this, IDC_TAGS);
    m_ok.Create("OK", kSelectTagsDlgChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kSelectTagsDlgAny, this, IDOK);
    m_cancel.Create("Cancel", kSelectTagsDlgChild | WS_TABSTOP, kSelectTagsDlgAny, this, IDCANCEL);
    layout.Add(&m_title, 0, 0);
    layout.Add(&m_list, 1, 0);
    layout.AddButtonRow(2, {&m_ok, &m_cancel});
    layout.SetRowStretch(1, 1);
    layout.SetColumnStretch(0, 1);
}

BOOL CSelectTagsDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    m_title.SetWindowText(m_prompt);
    CWaitCursor wait;
    // Rows made before the check boxes are switched on would get none.
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    // Each row's item data holds its tag, which the loop below and OnOK read back.
    FillTagListCtrl(&m_list);
    // The fitted code column leaves no room for the check box beside it.
    m_list.SetColumnWidth(0, m_list.GetColumnWidth(0) + 28);
    // A preset tag the dictionary lacks has no row and so leaves with OK.
    int first = -1;
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        const auto tag = static_cast<uint32_t>(m_list.GetItemData(row));
        if (std::find(m_tags.begin(), m_tags.end(), tag) == m_tags.end())
            continue;
        m_list.SetCheck(row, TRUE);
        if (first < 0)
            first = row;
    }
    // If rows 40 and 90 are checked, the list scrolls to row 40. With no match, first is still -1
    // and the list stays at its top.
    if (first >= 0)
        m_list.EnsureVisible(first, FALSE);
    SetWindowPos(nullptr, 0, 0, 700, 480, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CSelectTagsDlg::OnOK()
{
    // The tags come out in row order, whatever order they were passed in.
    m_tags.clear();
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (m_list.GetCheck(row))
            m_tags.push_back(static_cast<uint32_t>(m_list.GetItemData(row)));
    COCTRLPDialog::OnOK();
}

// Cancel returns FALSE and leaves tags untouched. OK with nothing checked returns TRUE and empties
// it, so the caller must tell the two apart by the result.
BOOL SelectServerTags(CWnd* parent, const char* prompt, std::vector<uint32_t>& tags)
{
    CSelectTagsDlg dialog(parent);
    dialog.m_prompt = prompt;
    dialog.m_tags = tags;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    tags = dialog.m_tags;
    return TRUE;
}

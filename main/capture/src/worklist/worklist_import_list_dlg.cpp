/*
 * Shows the entries a worklist plug-in returned, so that the user can accept or reject them before
 * they are stored. OnInitDialog styles the controls, creates the columns and calls Fill, which
 * makes one row per entry in the chain. The dialog only reads the chain and never frees it, so the
 * entries must live until it closes. The answer is the DoModal result, where IDCANCEL tells the
 * importer to drop everything.
 */
#include "capture/worklist_import_list_dlg.h"

#include "capture/plugin_texts.h"
#include "controls/dialog_styling.h"
#include "utility/date_time_text.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace qm::capture {

namespace {
constexpr int kWorklistImportListDlgDateStyle = 3328;  // "%Y/%m/%d"
// The buttons' pictures are drawn on this grey, which stays see-through.
constexpr COLORREF kWorklistImportListDlgButtonGrey = RGB(192, 192, 192);

// A date of 0 shows as a blank cell, since it stands for "not given".
CString DateText(DATE date) { return date != 0 ? OSPFormatDate(kWorklistImportListDlgDateStyle, date) : CString(); }
}  // namespace

CWorklistImportListDlg::CWorklistImportListDlg(const WKLDLLImportResult& result, CWnd* parent)
    : CDialog(IDD, parent), m_result(result)
{
    SetTemplateCaption("Check Worklist Import List");
}

void CWorklistImportListDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_question.Create("Does the imported worklist information look correct?", child, CRect(10, 8, 1030, 30), this,
                      IDC_QUESTION);
    m_list.Create(child | WS_BORDER | WS_TABSTOP | LVS_REPORT, CRect(10, 36, 1030, 330), this, IDC_LIST);
    // Stays empty until Fill has rows to count.
    m_status.Create("", child, CRect(10, 340, 300, 384), this, IDC_STATUS);
    m_ok.Create("Everything Looks Good", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(310, 336, 640, 384), this,
                IDOK);
    // Rejecting uses the standard cancel id, so it reaches the importer as IDCANCEL and the whole
    // chain is released.
    m_cancel.Create("Information Imported Incorrectly", child | WS_TABSTOP, CRect(650, 336, 1030, 384), this,
                    IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 1040, 394, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CWorklistImportListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Runs before the texts below are set; those go through OSPTranslate one by one.
    OSPTranslateWindow(this);
    StyleTitleStatic(&m_question, FALSE, TRUE, 0);
    StyleLabelStatic(&m_status, FALSE, TRUE);
    StyleHelpButton(&m_ok, 146, kWorklistImportListDlgButtonGrey, nullptr, FALSE, kWorklistImportListDlgButtonGrey);
    m_ok.SetHelpText(OSPTranslate("The imported data looks good and was imported correctly"));
    StyleHelpButton(&m_cancel, 147, kWorklistImportListDlgButtonGrey, nullptr, FALSE, kWorklistImportListDlgButtonGrey);
    m_cancel.SetHelpText(OSPTranslate("The imported data looks bad and was not imported correctly"));
    m_tips.Create(this);
    m_tips.AddTool(&m_ok, OSPTranslate("The imported data looks good and was imported correctly"));
    m_tips.AddTool(&m_cancel, OSPTranslate("The imported data looks bad and was not imported correctly"));
    m_tips.Activate(TRUE);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    int column = 0;
    // The order of the headings fixes the column numbers 0 to 8 that Fill writes to, so a heading
    // added or moved here needs the same change there.
    for (const char* heading : {"Patient ID", "Patient Name", "Patient DOB", "Patient Sex", "Study Date", "Study UID",
                                "Modality", "Accession Number", "Instance Number"})
        m_list.InsertColumn(column++, OSPTranslate(heading));
    // Needs the columns to be in place, because the cell texts go into them by number.
    Fill();
    return TRUE;
}

void CWorklistImportListDlg::Fill()
{
    m_list.DeleteAllItems();
    for (const WKLDLLWorklistEntry* entry = m_result.first; entry; entry = entry->next) {
        // Each row goes on top: the list shows the chain last first.
        const int row = m_list.InsertItem(0, FieldText(entry->patientId));
        CString name;
        // Joined as in the conversion to a dataset, but without the upper case: the row shows
        // "Doe^Jane" where "DOE^JANE" is stored.
        name.Format("%s^%s", FieldText(entry->lastName).GetString(), FieldText(entry->firstName).GetString());
        m_list.SetItemText(row, 1, name);
        m_list.SetItemText(row, 2, DateText(entry->birthDate));
        m_list.SetItemText(row, 3, FieldText(entry->sex));
        // The "Study Date" column shows the scheduled start. It is blank for 0, although the
        // conversion then puts in the current time.
        m_list.SetItemText(row, 4, DateText(entry->scheduledStart));
        m_list.SetItemText(row, 5, FieldText(entry->studyInstanceUid));
        m_list.SetItemText(row, 6, FieldText(entry->modality));
        m_list.SetItemText(row, 7, FieldText(entry->accessionNumber));
        m_list.SetItemText(row, 8, FieldText(entry->instanceNumber));
    }
    // Counts the rows really made, not the number the plug-in reported, and does so before the
    // placeholder row could add one.
    if (m_list.GetItemCount() > 0) {
        CString status;
        status.Format(OSPTranslateFormat("%lu entries listed").GetString(),
                      static_cast<unsigned long>(m_list.GetItemCount()));
        m_status.SetWindowText(status);
    } else {
        // A chain without entries gets a single row with this text, and the status line stays
        // empty.
        m_list.InsertItem(0, OSPTranslate("<No Worklist Entries Could Be Imported>"));
    }
    // Comes last so that the widths can follow the texts in the rows.
    OSPListAutoSizeColumns(&m_list, 40, 24);
}

CString CWorklistImportListDlg::GetStatusText() const
{
    CString text;
    m_status.GetWindowText(text);
    return text;
}

BOOL CWorklistImportListDlg::PreTranslateMessage(MSG* msg)
{
    // The tooltip control sees mouse messages only if they are relayed, and this must happen
    // before the base class can consume the message.
    m_tips.RelayEvent(msg);
    return CDialog::PreTranslateMessage(msg);
}

}  // namespace qm::capture

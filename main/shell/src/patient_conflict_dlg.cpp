#include "shell/patient_conflict_dlg.h"

#include <QWidget>

#include "configuration/program_configuration.h"
#include "platform/ole_date_time.h"
#include "platform/ui/cursor.h"
#include "utility/translator.h"

CPatientConflictListDlg::CPatientConflictListDlg(CWnd* parent) : COCTRLPDialog(IDD, parent) {
    SetTemplateCaption("Patient Conflict List");
}

void CPatientConflictListDlg::SetConflicts(const CArray<tagPatientMatcherConflict>& conflicts) {
    m_conflicts.RemoveAll();
    for (INT_PTR i = 0; i < conflicts.GetSize(); ++i)
        m_conflicts.Add(conflicts[i]);
}

void CPatientConflictListDlg::CreateControls() {
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_question.Create("", child, r, this, IDC_QUESTION);
    m_patientText.Create("", child, r, this, IDC_PATIENT);
    m_list.Create(child | WS_BORDER, CRect(0, 0, 420, 220), this, IDC_CONFLICTS);
    m_print.Create("Print", child | WS_TABSTOP, r, this, IDC_PRINT);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_question, 0, 0, 1, 3);
    layout.Add(&m_patientText, 1, 0, 1, 3);
    layout.Add(&m_list, 2, 0, 1, 3);
    layout.Add(&m_print, 3, 0);
    layout.Add(&m_ok, 3, 1);
    layout.Add(&m_cancel, 3, 2);
    layout.SetRowStretch(2, 1);
    layout.SetColumnStretch(0, 1);
}

BOOL CPatientConflictListDlg::OnInitDialog() {
    COCTRLPDialog::OnInitDialog();
    m_question.SetWindowText(OSPTranslate("The following potential conflicts have been found with the patient data "
                                          "you entered.  Are you sure you want to continue with the current patient "
                                          "information?"));
    m_question.GetWidget()->setProperty("wordWrap", true);
    m_patientText.SetWindowText(GetPatientSummaryText(&m_entered));
    for (INT_PTR i = 0; i < m_conflicts.GetSize(); ++i) {
        // The list has no tool tips: the existing patient's summary is the
        // button's second line.
        m_list.AddButton(static_cast<UINT>(i), kConflictBitmap, GetPatientConflictText(m_conflicts[i].kind),
                         GetPatientRecordSummaryLine(&m_conflicts[i].record), 0, TRUE, RGB(128, 0, 0), RGB(0, 0, 0),
                         nullptr, nullptr, RGB(255, 255, 255));
    }
    m_print.EnableWindow(GetShellPrinting() != nullptr);
    SetWindowPos(nullptr, 0, 0, 480, 420, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

CShellColumnReport CPatientConflictListDlg::BuildReport() const {
    CShellColumnReport report;
    report.documentName = "Potential Patient Conflicts";
    report.title = OSPTranslate("Potential Patient Conflicts");
    report.headerLines.push_back(COleDateTime::GetCurrentTime().Format("%A, %B %d, %Y"));
    report.headerLines.push_back(GetPatientSummaryText(&m_entered));
    report.headings[0] = OSPTranslate("Conflict");
    report.headings[1] = OSPTranslate("With Patient");
    for (INT_PTR i = 0; i < m_conflicts.GetSize(); ++i)
        report.rows.emplace_back(GetPatientConflictText(m_conflicts[i].kind),
                                 GetPatientRecordSummaryLine(&m_conflicts[i].record));
    return report;
}

BOOL CPatientConflictListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_PRINT && HIWORD(wParam) == BN_CLICKED) {
        if (IShellPrinting* printing = GetShellPrinting()) {
            CWaitCursor wait;
            printing->PrintColumnReport(this, BuildReport());
        }
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

BOOL CheckPatientConflicts(const char* patientId, const char* otherPatientIds, const char* patientName,
                           DATE birthDate, const char* sex, CKRMDatabasePatients& patients) {
    CPatientMatcher matcher(patients);
    matcher.FindConflicts(patientId, otherPatientIds, patientName, birthDate, sex,
                          theConfiguration.m_searchOtherPatientIds != 0);
    if (matcher.HasExactMatch())
        return TRUE;
    CArray<tagPatientMatcherConflict> conflicts;
    if (!matcher.CollectConflicts(conflicts))
        return TRUE;
    _KRMPatientEntry entered{};
    SetPatientEntryFields(&entered, patientId, patientName, birthDate, sex, otherPatientIds, "", "");
    CPatientConflictListDlg dialog;
    dialog.SetConflicts(conflicts);
    dialog.SetEnteredPatient(entered);
    return dialog.DoModal() == IDOK;
}

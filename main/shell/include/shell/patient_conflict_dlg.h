// Before a patient whose data was typed or received is opened, the patients
// database is searched for likely duplicates (shell/patient_matcher.h); when
// there are any, CPatientConflictListDlg lists them and the operator
// continues (OK), prints the list or cancels.
#pragma once

#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "databases/patients_database.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"
#include "shell/patient_matcher.h"
#include "shell/print_dlg.h"

class CPatientConflictListDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 234;
    static constexpr UINT IDC_QUESTION = 1160;
    static constexpr UINT IDC_PATIENT = 1008;
    static constexpr UINT IDC_CONFLICTS = 1049;
    static constexpr UINT IDC_PRINT = 1031;
    static constexpr UINT kConflictBitmap = 30008;

    explicit CPatientConflictListDlg(CWnd* parent = nullptr);

    // Both are copied; set before the dialog runs.
    void SetConflicts(const CArray<tagPatientMatcherConflict>& conflicts);
    void SetEnteredPatient(const _KRMPatientEntry& patient) { m_entered = patient; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The report the Print button prints.
    CShellColumnReport BuildReport() const;

    COCTRLPGraphicButtonListCtrl& GetConflictList() { return m_list; }
    CStatic& GetPatientText() { return m_patientText; }
    CButton& GetPrintButton() { return m_print; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    CArray<tagPatientMatcherConflict> m_conflicts;
    _KRMPatientEntry m_entered{};
    CStatic m_question, m_patientText;
    COCTRLPGraphicButtonListCtrl m_list;
    CButton m_print, m_ok, m_cancel;
};

// TRUE when the caller may go on: an identical patient exists, nothing
// conflicts, or the operator pressed OK in the conflict dialog.
BOOL CheckPatientConflicts(const char* patientId, const char* otherPatientIds, const char* patientName,
                           DATE birthDate, const char* sex, CKRMDatabasePatients& patients = thePatientsDatabase);

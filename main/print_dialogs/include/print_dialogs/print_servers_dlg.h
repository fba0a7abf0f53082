// CPrintServersDlg ("DICOM Print Servers"): the program's DICOM printer
// definitions (theDicomPrintServers()) in a report list, one row each with
// every setting a print job sends; Add, Update, Delete and Verify (C-ECHO).
// Each change is saved by the list at once, so the dialog has nothing to
// keep at OK. Rows hold their definition's index and the list is refilled
// after every change, so the two always agree.
#pragma once

#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/owner_drawn_button.h"
#include "platform/ui/list_ctrl.h"

class CKoDicomLogging;
class CKoDicomPrintServerEntry;

class CPrintServersDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 13056;
    static constexpr UINT IDC_LIST = 1049;

    explicit CPrintServersDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    void FillList();
    void UpdateButtons();
    void OnAdd();
    void OnUpdate();
    void OnDelete();
    void OnVerify();

    // The cells of a definition's row, in column order.
    static CStringArray* RowTexts(const CKoDicomPrintServerEntry& printer, CStringArray* cells);

    // The verification's log, set by the opener and not owned.
    CKoDicomLogging* m_log = nullptr;
    COCTRLPButton m_verify, m_update, m_delete, m_add, m_ok;
    COCTRLPColorStatic m_label, m_title;
    CListCtrl m_list;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The selected row's definition and its index, or null.
    CKoDicomPrintServerEntry* Selected(int* index = nullptr) const;
};

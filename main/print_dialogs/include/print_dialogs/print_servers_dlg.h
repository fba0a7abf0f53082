// CPrintServersDlg ("DICOM Print Servers"): the program's DICOM printer
// definitions (theDicomPrintServers()) in a report list, one row each with
// every setting a print job sends; Add, Update, Delete and Verify (C-ECHO).
// Each change is saved by the list at once, so the dialog has nothing to
// keep at OK. Rows hold their definition's index and the list is refilled
// after every change, so the two always agree.
#pragma once

#include "controls/color_static.h"
#include "dicom_client/definition_list_dlg.h"

class CKoDicomLogging;
class CKoDicomPrintServerEntry;

class CPrintServersDlg : public CDefinitionListDlg {
public:
    static constexpr UINT IDD = 13056;

    explicit CPrintServersDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    void FillList();
    void OnAdd() override;
    void OnUpdate() override;
    void OnDelete() override;
    void OnVerify() override;

    // The cells of a definition's row, in column order.
    static CStringArray* RowTexts(const CKoDicomPrintServerEntry& printer, CStringArray* cells);

    // The verification's log, set by the opener and not owned.
    CKoDicomLogging* m_log = nullptr;
    COCTRLPColorStatic m_label, m_title;

protected:
    void CreateControls() override;
    BOOL HasSelectedDefinition() const override { return SelectedRowData() >= 0; }

private:
    // The selected row's definition and its index, or null.
    CKoDicomPrintServerEntry* Selected(int* index = nullptr) const;
};

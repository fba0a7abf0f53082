// CMandatoryTagsDlg ("Mandatory Tags Missing"): the mandatory tags of a
// server definition with their values in an image's dataset. A click on a
// row opens the field editor for the element's kind; the dialog closes with
// OK only once every mandatory tag has a value. The dataset is shared with
// the opener, which sees every change.
#pragma once

#include "Ko/DicomDataset.h"
#include "controls/dialog_base.h"
#include "platform/ui/button.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CKoDicomServerEntry;

class CMandatoryTagsDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 13017;
    static constexpr UINT IDC_TAGS = 1049;
    static constexpr UINT IDC_SUMMARY = 1164;
    static constexpr UINT IDC_NOTE = 1008;

    explicit CMandatoryTagsDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The first selected row's element in its editor.
    void OnClickList();

    Ko::Dicom::Dataset m_dataset;
    const CKoDicomServerEntry* m_server = nullptr;

    CListCtrl m_list;
    CButton m_ok, m_cancel;

protected:
    void CreateControls() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    CStatic m_summary, m_note;
};

// CSelectCompressionDlg: the compression of the images of an export.
#pragma once

#include "controls/dialog_base.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/static_ctrl.h"

class CSelectCompressionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26039;
    static constexpr UINT IDC_PROMPT = 1021;
    static constexpr UINT IDC_COMPRESSION = 1674;

    explicit CSelectCompressionDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // The selected entry's code, 0 when none is selected.
    void OnOK() override;

    // In and out: 0 none, 3 JPEG, 1 RLE, 6 JPEG 2000 lossless.
    int m_compression = 0;
    // Carried for the caller, not shown.
    int m_second = 2;

    CComboBox& GetCombo() { return m_combo; }
    CButton& GetOkButton() { return m_ok; }

protected:
    void CreateControls() override;

private:
    CStatic m_prompt;
    CComboBox m_combo;
    CButton m_ok, m_cancel;
};

// CRetakeReasonDlg: shows a retaken image and asks why it was taken again.
// The reason is a listed one, or any typed text when the configuration
// allows custom reasons. The caller reads m_reason however the dialog ended
// (Esc leaves it empty).
#pragma once

#include "controls/color_static.h"
#include "imaging_ui/image_viewer_control.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"

class COIPImage;

namespace qm::capture {

class CRetakeReasonDlg : public CDialog {
public:
    static constexpr UINT IDD = 320;
    static constexpr UINT IDC_PROMPT = 1021;
    static constexpr UINT IDC_CUSTOM_REASON = 1694;
    static constexpr UINT IDC_LISTED_REASON = 1695;
    static constexpr UINT IDC_NOTE = 1555;
    static constexpr UINT IDC_PLACEMENT = 1000;
    static constexpr UINT IDC_VIEWER = 1007;

    explicit CRetakeReasonDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    COIPImage* m_image = nullptr;  // borrowed
    CString m_reason;

    CComboBox& GetCustomBox() { return m_custom; }
    CComboBox& GetListedBox() { return m_listed; }
    CButton& GetOkButton() { return m_ok; }
    COIPImageViewerControl& GetViewer() { return m_viewer; }
    // The box the user works in.
    CComboBox& GetVisibleBox();

protected:
    void CreateControls() override;

private:
    bool m_customAllowed = false;
    COCTRLPColorStatic m_prompt, m_note;
    CComboBox m_custom, m_listed;
    CButton m_placement, m_ok;
    COIPImageViewerControl m_viewer;
};

}  // namespace qm::capture

// CIMGOPCustomRotateDlg: the user chooses a rotation angle by typing, by the
// spin button or on the dial, with the direction and two options, and sees
// the rotation of a reduced copy once they pause. It turns nothing itself:
// the caller rotates the full image with the values read after OK.
#pragma once

#include "controls/dialog_base.h"
#include "imaging_ui/image_viewer_control.h"
#include "imaging_ui/rotation_dial.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/spin_button_ctrl.h"
#include "platform/ui/static_ctrl.h"
#include "utility_ui/window_timer.h"

class COIPImage;

class CIMGOPCustomRotateDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 302;
    static constexpr UINT IDC_DIAL = 1069;
    static constexpr UINT IDC_DIAL_LABEL = 1070;
    static constexpr UINT IDC_PREVIEW = 1071;
    static constexpr UINT IDC_PREVIEW_LABEL = 1072;
    static constexpr UINT IDC_ANGLE_LABEL = 1073;
    static constexpr UINT IDC_ANGLE = 1074;
    static constexpr UINT IDC_SPIN = 1075;
    static constexpr UINT IDC_CLOCKWISE = 1076;
    static constexpr UINT IDC_COUNTER_CLOCKWISE = 1077;
    static constexpr UINT IDC_MAINTAIN = 1183;
    static constexpr UINT IDC_ANTI_ALIAS = 1079;

    explicit CIMGOPCustomRotateDlg(CWnd* parent = nullptr);
    ~CIMGOPCustomRotateDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // In: set before the dialog runs. Out: the values after OK.
    const COIPImage* m_sourceImage = nullptr;
    int m_thumbnailSize = 512;
    UINT m_previewDelay = 500;
    double m_angle = 0.0;
    BOOL m_clockwise = TRUE;
    BOOL m_maintainImage = TRUE;
    BOOL m_antiAlias = TRUE;

    CEdit& GetAngleEdit() { return m_angleEdit; }
    CSpinButtonCtrl& GetSpin() { return m_spin; }
    CButton& GetButton(UINT id);
    COIP2DRotationControl& GetDial() { return m_dial; }
    COIPImageViewerControl& GetPreview() { return m_preview; }
    const COSPTimer& GetPreviewTimer() const { return m_timer; }
    const COIPImage* GetThumbnail() const { return m_thumbnail; }
    // How many previews ran; each one rotates the reduced copy.
    int GetPreviewCount() const { return m_previewCount; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

private:
    void ReadControls();
    void WriteAngle(double angle);
    void StopPreviewTimer() { m_timer.Stop(); }
    void RestartPreviewTimer();
    void UpdatePreview();
    void OnAngleChange();
    void OnAngleSpin(const NMUPDOWN* change, LRESULT* result);
    void OnDirectionClicked();
    LRESULT OnDialNotify(WPARAM what);

    CStatic m_previewLabel, m_dialLabel, m_angleLabel;
    COIPImageViewerControl m_preview;
    COIP2DRotationControl m_dial;
    CEdit m_angleEdit;
    CSpinButtonCtrl m_spin;
    CButton m_clockwiseButton, m_counterButton, m_maintainButton, m_antiAliasButton;
    CButton m_ok, m_cancel;
    COIPImage* m_thumbnail = nullptr;
    COSPTimer m_timer;
    BOOL m_updating = FALSE;
    int m_previewCount = 0;
};

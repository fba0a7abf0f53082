/*
 * Lets the user set a rotation angle, a direction and two options while a rotated thumbnail
 * previews the result. Typing, the spin button, the radio buttons and the dial feed the same angle
 * and direction members, and m_updating marks the code's own writes to the controls so that they
 * are not taken for user edits. An accepted edit restarts a short timer, and the thumbnail is
 * rotated when that timer fires, so a burst of edits costs one rotation. The source image itself
 * is not turned here: the caller sets the members before DoModal and reads them back after IDOK.
 */
#include "capture/imgop_custom_rotate_dlg.h"

#include <algorithm>
#include <cstdlib>

#include "imaging/image.h"
#include "imaging/reduced_copy.h"
#include "imaging/rotate_custom.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/status_model.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr const char* kCaption = "Custom Image Rotation";

}  // namespace

CIMGOPCustomRotateDlg::CIMGOPCustomRotateDlg(CWnd* parent) : COCTRLPDialog(IDD, parent), m_dial(140, nullptr)
{
    SetTemplateCaption(kCaption);
    eraseBackground = FALSE;
}

CIMGOPCustomRotateDlg::~CIMGOPCustomRotateDlg()
{
    m_timer.Stop();
    // OnDestroy has already deleted the thumbnail and nulled the pointer if the window was
    // destroyed, which makes this a no-op. It counts only when OnDestroy did not run.
    delete m_thumbnail;
}

// The default branch serves IDC_CLOCKWISE and also unknown ids, so a valid reference comes back
// for any value.
CButton& CIMGOPCustomRotateDlg::GetButton(UINT id)
{
    switch (id) {
    case IDC_COUNTER_CLOCKWISE: return m_counterButton;
    case IDC_MAINTAIN: return m_maintainButton;
    case IDC_ANTI_ALIAS: return m_antiAliasButton;
    case IDOK: return m_ok;
    case IDCANCEL: return m_cancel;
    default: return m_clockwiseButton;
    }
}

void CIMGOPCustomRotateDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_previewLabel.Create("Preview:", child, CRect(10, 10, 400, 30), this, IDC_PREVIEW_LABEL);
    m_preview.Create(CRect(10, 35, 400, 425), this, IDC_PREVIEW, child | WS_BORDER);
    m_dialLabel.Create("Drag Rotation:", child, CRect(415, 10, 610, 30), this, IDC_DIAL_LABEL);
    m_dial.CreateEx(0, nullptr, "", child, CRect(415, 35, 610, 230), this, IDC_DIAL);
    m_angleLabel.Create("Angle:", child, CRect(415, 245, 470, 270), this, IDC_ANGLE_LABEL);
    m_angleEdit.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, CRect(475, 245, 580, 270), this, IDC_ANGLE);
    m_spin.Create(child | UDS_ARROWKEYS, CRect(582, 245, 610, 270), this, IDC_SPIN);
    // WS_GROUP opens the radio group here. The counter-clockwise button leaves it out and so joins
    // the same group, which lets the automatic radio style clear one when the other is set.
    m_clockwiseButton.Create("Clockwise", child | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                             CRect(415, 280, 610, 300), this, IDC_CLOCKWISE);
    m_counterButton.Create("Counter-Clockwise", child | BS_AUTORADIOBUTTON, CRect(415, 305, 610, 325), this,
                           IDC_COUNTER_CLOCKWISE);
    m_maintainButton.Create("Maintain Image", child | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(415, 340, 610, 360), this,
                            IDC_MAINTAIN);
    m_antiAliasButton.Create("Anti-Alias", child | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(415, 365, 610, 385), this,
                             IDC_ANTI_ALIAS);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(415, 400, 510, 425), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, CRect(515, 400, 610, 425), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 620, 435, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CIMGOPCustomRotateDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    // The caller must set m_sourceImage before DoModal. Without it the dialog ends with IDCANCEL
    // before a thumbnail exists.
    if (!m_sourceImage) {
        OSPMessageBoxWarning(OSPTranslate(kCaption), "%s",
                             OSPTranslate("No Image!\n\nThere is no image to rotate!").GetString());
        // The caller reads Cancel: nothing is turned.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    {
        // The inner scope removes the status indicator before the out-of-memory warning below can
        // appear.
        COSPStatusIndicator status(OSPTranslate("Creating Thumbnail ..."));
        // A size of zero or less means 512. The test also keeps a negative number from turning
        // into a huge unsigned side length in the cast below.
        const int side = m_thumbnailSize > 0 ? m_thumbnailSize : 512;
        m_thumbnail = OIPCreateReducedCopy(m_sourceImage, static_cast<uint32_t>(side));
    }
    if (!m_thumbnail) {
        OSPMessageBoxWarning(OSPTranslate(kCaption), "%s",
                             OSPTranslate("Out of Memory!\n\nUnable to create thnumbnail image!").GetString());
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The same limits as the clamp in OnAngleSpin; change both together.
    m_spin.SetRange32(-360, 360);
    // Writing the angle text raises EN_CHANGE, which ends in ReadControls. Without this flag that
    // would read the buttons before they are set and overwrite the direction and options the
    // caller passed in.
    m_updating = TRUE;
    WriteAngle(m_angle);
    m_clockwiseButton.SetCheck(m_clockwise ? BST_CHECKED : BST_UNCHECKED);
    m_counterButton.SetCheck(m_clockwise ? BST_UNCHECKED : BST_CHECKED);
    m_maintainButton.SetCheck(m_maintainImage ? BST_CHECKED : BST_UNCHECKED);
    m_antiAliasButton.SetCheck(m_antiAlias ? BST_CHECKED : BST_UNCHECKED);
    m_updating = FALSE;
    // The viewer shows a copy it owns; the thumbnail stays ours to rotate.
    if (COIPImage* shown = m_thumbnail->Clone(TRUE))
        m_preview.SetImage(shown, nullptr, TRUE, TRUE);
    m_preview.SetAutoFit(TRUE);
    m_preview.ZoomToFit();
    m_dial.SetAngle(m_angle, m_clockwise);
    m_dial.SetNotifyWindow(this);
    return TRUE;
}

// The text is rounded to two decimals, and ReadControls later takes the angle from it. A dial
// angle of 33.337 is shown as 33.34 and becomes 33.34 at the next preview or on OK. Callers raise
// m_updating around this call.
void CIMGOPCustomRotateDlg::WriteAngle(double angle)
{
    CString text;
    text.Format("%0.2lf", angle);
    m_angleEdit.SetWindowText(text);
}

// Copies the control states into the members the caller reads. Text that does not start with a
// number, an empty box included, gives an angle of 0, and "12.5x" gives 12.5.
void CIMGOPCustomRotateDlg::ReadControls()
{
    CString text;
    m_angleEdit.GetWindowText(text);
    m_angle = std::atof(text.GetString());
    m_clockwise = m_clockwiseButton.GetCheck() == BST_CHECKED;
    m_maintainImage = m_maintainButton.GetCheck() == BST_CHECKED;
    m_antiAlias = m_antiAliasButton.GetCheck() == BST_CHECKED;
}

void CIMGOPCustomRotateDlg::RestartPreviewTimer()
{
    // Stopping first makes the full delay count again from the latest edit.
    m_timer.Stop();
    m_timer.Start(this, m_previewDelay);
}

void CIMGOPCustomRotateDlg::OnAngleChange()
{
    // Stopped before the m_updating test, so a text change made by the code also cancels a pending
    // preview. The spin and dial handlers start the timer again themselves where they want one.
    StopPreviewTimer();
    if (m_updating)
        return;
    ReadControls();
    m_dial.SetAngle(m_angle, m_clockwise);
    RestartPreviewTimer();
}

void CIMGOPCustomRotateDlg::OnAngleSpin(const NMUPDOWN* change, LRESULT* result)
{
    StopPreviewTimer();
    // The spin button keeps no position of its own: the text is the value.
    if (result)
        *result = 1;
    if (m_updating)
        return;
    // Keeps the EN_CHANGE from WriteAngle from running OnAngleChange in the middle of this step;
    // the dial and timer are updated once, below.
    m_updating = TRUE;
    CString text;
    m_angleEdit.GetWindowText(text);
    // Steps from the text rather than from m_angle, so a value just typed counts. "359.50" with a
    // delta of 1 gives 360.50, which is clamped to 360.
    m_angle = std::clamp(std::atof(text.GetString()) + change->iDelta, -360.0, 360.0);
    WriteAngle(m_angle);
    m_updating = FALSE;
    m_dial.SetAngle(m_angle, m_clockwise);
    RestartPreviewTimer();
}

void CIMGOPCustomRotateDlg::OnDirectionClicked()
{
    StopPreviewTimer();
    if (m_updating)
        return;
    // The old direction is kept for comparison because ReadControls overwrites it. Clicking the
    // radio button that is already set schedules no new rotation.
    const BOOL before = m_clockwise;
    ReadControls();
    if (before != m_clockwise) {
        m_dial.SetAngle(m_angle, m_clockwise);
        RestartPreviewTimer();
    }
}

// Follows the dial while it is dragged, but schedules a preview only when the drag is done. Other
// notification codes are ignored.
LRESULT CIMGOPCustomRotateDlg::OnDialNotify(WPARAM what)
{
    if (what != kOIPRotationDragging && what != kOIPRotationDone)
        return 1;
    m_angle = m_dial.GetAngle();
    // The dial's angle is taken as clockwise, so dragging switches the direction to clockwise even
    // if the other radio button was set.
    m_clockwise = TRUE;
    m_updating = TRUE;
    m_clockwiseButton.SetCheck(BST_CHECKED);
    m_counterButton.SetCheck(BST_UNCHECKED);
    WriteAngle(m_angle);
    m_updating = FALSE;
    if (what == kOIPRotationDone)
        RestartPreviewTimer();
    return 1;
}

BOOL CIMGOPCustomRotateDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_ANGLE && code == EN_CHANGE) {
        OnAngleChange();
        return TRUE;
    }
    if ((id == IDC_CLOCKWISE || id == IDC_COUNTER_CLOCKWISE) && code == BN_CLICKED) {
        OnDirectionClicked();
        return TRUE;
    }
    // The members are left alone here; UpdatePreview or OnOK reads the check boxes later.
    if ((id == IDC_MAINTAIN || id == IDC_ANTI_ALIAS) && code == BN_CLICKED) {
        RestartPreviewTimer();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

BOOL CIMGOPCustomRotateDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_SPIN && header->code == UDN_DELTAPOS) {
        OnAngleSpin(reinterpret_cast<const NMUPDOWN*>(lParam), result);
        return TRUE;
    }
    return COCTRLPDialog::OnNotify(wParam, lParam, result);
}

LRESULT CIMGOPCustomRotateDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dial reports to this window through WM_USER, with the kind of notification in wParam.
    if (message == WM_USER)
        return OnDialNotify(wParam);
    return COCTRLPDialog::WindowProc(message, wParam, lParam);
}

void CIMGOPCustomRotateDlg::OnTimer(UINT_PTR id)
{
    if (m_timer.IsTimerID(id)) {
        // The timer would go on firing, so it is stopped to get one preview for each start.
        StopPreviewTimer();
        UpdatePreview();
        return;
    }
    COCTRLPDialog::OnTimer(id);
}

void CIMGOPCustomRotateDlg::UpdatePreview()
{
    StopPreviewTimer();
    ReadControls();
    ++m_previewCount;
    COSPStatusIndicator status(OSPTranslate("Rotating Image ... "));
    // Each preview starts from the untouched thumbnail, not from the last result, so losses from
    // repeated rotations do not add up.
    COIPImage* rotated = OIPRotateCustom(m_thumbnail, m_angle, m_clockwise != FALSE, m_maintainImage != FALSE,
                                         m_antiAlias != FALSE, static_cast<COLORREF>(-1), false,
                                         COSPStatus::GetPositionCallback(status.GetLevel()));
    if (rotated)
        m_preview.SetImage(rotated, nullptr, TRUE, TRUE);
    else
        m_preview.ClearImage();
    m_preview.ZoomToFit();
}

void CIMGOPCustomRotateDlg::OnOK()
{
    StopPreviewTimer();
    // The preview timer may still have been pending, and a click on an option is stored nowhere
    // until the controls are read.
    ReadControls();
    COCTRLPDialog::OnOK();
}

void CIMGOPCustomRotateDlg::OnCancel()
{
    StopPreviewTimer();
    COCTRLPDialog::OnCancel();
}

void CIMGOPCustomRotateDlg::OnDestroy()
{
    // The timer goes first, because a late tick would rotate the thumbnail deleted below.
    StopPreviewTimer();
    COCTRLPDialog::OnDestroy();
    delete m_thumbnail;
    m_thumbnail = nullptr;
}

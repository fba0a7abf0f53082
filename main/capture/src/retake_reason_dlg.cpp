/*
 * Asks the user why an image was retaken and hands the trimmed answer back in m_reason. The
 * configuration decides whether an editable box with a note or a pick-only box is shown, and the
 * same flag later selects the box the answer is read from. The choices come from the shared
 * reasons list, which is brought up to date during setup.
 */
#include "capture/retake_reason_dlg.h"

#include "capture/retake_reasons.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::capture {

CRetakeReasonDlg::CRetakeReasonDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Please enter the reason for retaking this image.");
}

void CRetakeReasonDlg::CreateControls()
{
    m_prompt.Create("Why was this image retaken?", WS_CHILD | WS_VISIBLE, CRect(10, 8, 430, 30), this, IDC_PROMPT);
    // The two boxes share one place; only one of them is ever shown.
    m_custom.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_SORT, CRect(10, 34, 430, 60), this,
                    IDC_CUSTOM_REASON);
    m_listed.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, CRect(10, 34, 430, 60), this,
                    IDC_LISTED_REASON);
    m_note.Create("Note: You can manually enter a reason instead of selecting from the drop-down",
                  WS_CHILD | WS_VISIBLE, CRect(10, 64, 430, 84), this, IDC_NOTE);
    // Created without WS_VISIBLE because it only reserves the rectangle that OnInitDialog gives to
    // the image viewer.
    m_placement.Create("Placement", WS_CHILD | BS_GROUPBOX, CRect(10, 90, 430, 372), this, IDC_PLACEMENT);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(340, 380, 430, 408), this, IDOK);
    SetWindowPos(nullptr, 0, 0, 440, 416, SWP_NOMOVE | SWP_NOZORDER);
}

CComboBox& CRetakeReasonDlg::GetVisibleBox() { return m_customAllowed ? m_custom : m_listed; }

BOOL CRetakeReasonDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    StyleLabelStatic(&m_prompt, FALSE, TRUE);
    StyleLabelStatic(&m_note, FALSE, TRUE);
    // Has to be set before the visibility calls below and before OnOK, since GetVisibleBox depends
    // on it.
    m_customAllowed = theConfiguration.Read([](const CProgramConfigurationFields& fields) {
        return fields.m_customRetakeReasons != 0;
    });
    m_custom.ShowWindow(m_customAllowed ? SW_SHOW : SW_HIDE);
    m_note.ShowWindow(m_customAllowed ? SW_SHOW : SW_HIDE);
    m_listed.ShowWindow(m_customAllowed ? SW_HIDE : SW_SHOW);

    CRetakeReasons& reasons = GetRetakeReasons();
    reasons.LoadIfChanged();
    // A missing or empty file leaves no reasons, so the defaults are added in memory; nothing is
    // written to disk here.
    if (reasons.GetReasons().GetSize() == 0)
        reasons.AddDefaults();
    for (INT_PTR i = 0; i < reasons.GetReasons().GetSize(); ++i) {
        m_custom.AddString(reasons.GetReasons()[i]);
        m_listed.AddString(reasons.GetReasons()[i]);
    }
    // CBS_SORT orders the entries, so index 0 is the alphabetically first reason: with the
    // defaults that is "Artifact - Film placement", although "General - Damage to sensor/plate" is
    // added first.
    m_custom.SetCurSel(0);
    m_listed.SetCurSel(0);
    CRect place;
    m_placement.GetWindowRect(&place);
    ScreenToClient(&place);
    m_viewer.Create(place, this, IDC_VIEWER, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
    if (m_image)
        m_viewer.SetImage(m_image, nullptr, TRUE, FALSE);
    return TRUE;
}

void CRetakeReasonDlg::OnOK()
{
    CString text;
    GetVisibleBox().GetWindowText(text);
    // An answer of spaces alone becomes empty here and is refused, with the dialog left open and
    // m_reason untouched.
    text.Trim();
    if (text.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Reason Entered"), "%s",
                             OSPTranslate("You must enter or select a reason before continuing").GetString());
        return;
    }
    m_reason = text;
    EndDialog(IDOK);
}

}  // namespace qm::capture

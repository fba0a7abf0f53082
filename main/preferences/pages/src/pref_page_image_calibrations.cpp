/*
 * Shows a preferences page with a single button that opens the calibration factors dialog.
 * CreateControls sizes the page and makes the button, OnInitDialog translates the window and then
 * gives the button its picture and help text, and OnCommand turns a click into a call of
 * OnManageCalibrations. The page keeps no setting of its own and does not touch the program
 * configuration.
 */
#include "preferences/pages/pref_page_image_calibrations.h"

#include "controls/dialog_units.h"
#include "databases/calibration_factors_dlg.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {
constexpr UINT kCalibrationsPicture = 209;
constexpr COLORREF kPictureTransparent = 0xC0C0C0;
}  // namespace

CPrefPageImageCalibrations::CPrefPageImageCalibrations() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImageCalibrations";
}

CPrefPageImageCalibrations::~CPrefPageImageCalibrations() = default;

void CPrefPageImageCalibrations::CreateControls()
{
    const CRect size = qm::controls::DialogUnits(*this, 0, 0, 330, 36);
    // SWP_NOMOVE makes the two zeros irrelevant, so the page is resized without leaving the
    // position it already has.
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const CRect button = qm::controls::DialogUnits(*this, 7, 4, 200, 28);
    m_manage.Create("Manage Calibrations", WS_CHILD | WS_VISIBLE | WS_TABSTOP, button, this, IDC_MANAGE);
}

BOOL CPrefPageImageCalibrations::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_manage.SetBitmap(kCalibrationsPicture, kPictureTransparent);
    m_manage.SetHelpText(OSPTranslate("Permits the user to edit and modify image calibrations"));
    return TRUE;
}

void CPrefPageImageCalibrations::OnManageCalibrations()
{
    // DoModal blocks until the dialog is closed, and its result is not needed here.
    CCalibrationFactorsDlg dialog(nullptr);
    dialog.DoModal();
}

BOOL CPrefPageImageCalibrations::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_MANAGE) {
        OnManageCalibrations();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

void CPrefPageImageCalibrations::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Image Calibrations"), "");
}

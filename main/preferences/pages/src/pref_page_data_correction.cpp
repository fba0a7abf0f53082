#include "preferences/pages/pref_page_data_correction.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "databases/permissions.h"
#include "import_export_interface/edit_image_information.h"
#include "import_export/image_data_correction_dlg.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/ui_application.h"
#include "preferences/pages/pref_page_requires_permissions.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

CPrefPageDataCorrection::CPrefPageDataCorrection() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageDataCorrection";
}

CPrefPageDataCorrection::~CPrefPageDataCorrection() = default;

void CPrefPageDataCorrection::CreateControls()
{
    const CRect size = qm::controls::DialogUnits(*this, 0, 0, 330, 52);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const CRect button = qm::controls::DialogUnits(*this, 7, 4, 180, 42);
    m_correctData.Create("Correct Data", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, button, this,
                         IDC_CORRECT_DATA);
}

BOOL CPrefPageDataCorrection::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleHelpButton(&m_correctData, 258, RGB(0xC0, 0xC0, 0xC0), nullptr, FALSE, RGB(255, 0, 255));
    m_correctData.SetHelpText(OSPTranslate("Enables you to correct data that was associated with a DICOM image."));
    return TRUE;
}

void CPrefPageDataCorrection::OnCorrectData()
{
    CImageDataCorrectionDlg dialog(AfxGetMainWnd());
    // The permission options' unsaved tick decides, and is kept at once.
    BOOL required = TRUE;
    if (auto* options = dynamic_cast<CPrefPageRequiresPermissions*>(FindPage(CPrefPageRequiresPermissions::IDD)))
        required = options->GetOptionState(&CProgramConfigurationFields::m_dataCorrectionNeedsPermission);
    theConfiguration.Change(
        [&](CProgramConfigurationFields& fields) { fields.m_dataCorrectionNeedsPermission = required ? 1 : 0; });
    // The check prompts for a login or names the missing permission itself.
    if (!CheckPermission(required, KRM_PERM_DATA_CORRECTION, FALSE))
        return;
    dialog.m_rights = qm::import_export::GetCurrentEditingRights();
    dialog.DoModal();
}

BOOL CPrefPageDataCorrection::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CORRECT_DATA) {
        OnCorrectData();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageDataCorrection::SaveOptions() { return TRUE; }

void CPrefPageDataCorrection::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Data Correction"), "");
}

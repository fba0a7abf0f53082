/*
 * Builds a preference page for data that arrives through a bridging application or the command
 * line. The base class receives a table that pairs each check box with a configuration field, and
 * this class adds one drop-down list below the boxes. CreateControls has to run before
 * OnInitDialog, which fills the list and selects the stored row, and SaveOptions writes the row
 * index back. Clicks on the two "prevent" boxes go through OnCommand to UpdateEnabling, which
 * keeps the override code box in step with them.
 */
#include "preferences/pages/pref_page_data_entry_command_line.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"

using F = CProgramConfigurationFields;

CPrefPageDataEntry_CommandLine::CPrefPageDataEntry_CommandLine()
    : CPreferenceCheckBoxPage(
          IDD, "CPrefPageDataEntry_CommandLine", "Command Line Support",
          {
              {IDC_PREVENT_ON_CAPTURE,
               "Prevent users from manually entering query data when capturing images (only permits data to be "
               "specified from a bridging application)",
               &F::m_preventManualEntryCapture, FALSE, TRUE},
              {IDC_PREVENT_ON_VIEW,
               "Prevent users from manually entering query data when viewing images (only permits data to be "
               "specified from a bridging application)",
               &F::m_preventManualEntryView, FALSE, TRUE},
              {IDC_OVERRIDE_NEEDS_CODE, "Require override code to allow manual override for users without permission",
               &F::m_requireOverrideCode},
              {IDC_BRIDGED_WORKLIST_QUERY,
               "Automatically perform a worklist query when information is bridged to this application",
               &F::m_autoWorklistQueryOnBridge, FALSE, TRUE},
              {IDC_BRIDGED_IMAGE_QUERY,
               "Automatically perform an image query when information is bridged to this application",
               &F::m_autoImageQueryOnBridge, FALSE, TRUE},
              {IDC_PRIMARY_ID_PRECEDENCE,
               "When bridging two ID numbers, the Primary ID number takes precedence as the primary patient ID",
               &F::m_primaryIdTakesPrecedence, TRUE, TRUE},
              {IDC_QUERY_PATIENT_ID_ONLY, "When querying for images with bridged data, only use patient ID",
               &F::m_bridgedQueryIdOnly, TRUE},
          })
{
}

CPrefPageDataEntry_CommandLine::~CPrefPageDataEntry_CommandLine() = default;

void CPrefPageDataEntry_CommandLine::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    // The extra row starts two units below the check boxes, however tall they are, so a new table
    // entry pushes it down without a change here.
    const int top = CheckBoxesHeight() + 2;
    m_pOptionLabel.Create("Quillmoss 'P' command line option:", WS_CHILD | WS_VISIBLE, Units(7, top + 2, 130, 10),
                          this, IDC_P_OPTION_LABEL);
    m_pOption.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, Units(140, top, 130, 60), this,
                     IDC_P_OPTION);
}

BOOL CPrefPageDataEntry_CommandLine::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleNormalStatic(&m_pOptionLabel, FALSE, TRUE);
    // The list is created without CBS_SORT, so the rows keep this order and the row index is the
    // stored value: 0 view, 1 capture, 2 main screen. Reordering the strings would change the
    // meaning of settings already saved.
    for (const char* item : {"Go to view images", "Go to capture images", "Go to main screen"})
        m_pOption.AddString(OSPTranslate(item));
    const int32_t stored = theConfiguration.m_commandLineOption;
    // A stored value outside 0 to 2, say 5, becomes -1 and leaves the list with nothing selected.
    m_pOption.SetCurSel(stored >= 0 && stored <= 2 ? stored : -1);
    UpdateEnabling();
    return TRUE;
}

void CPrefPageDataEntry_CommandLine::UpdateEnabling()
{
    // The override code only matters while manual entry is blocked somewhere, so one ticked box of
    // the two is enough to enable it.
    const BOOL prevented =
        GetCheckBox(IDC_PREVENT_ON_CAPTURE)->GetCheck() != 0 || GetCheckBox(IDC_PREVENT_ON_VIEW)->GetCheck() != 0;
    GetCheckBox(IDC_OVERRIDE_NEEDS_CODE)->EnableWindow(prevented);
}

BOOL CPrefPageDataEntry_CommandLine::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDC_PREVENT_ON_CAPTURE || LOWORD(wParam) == IDC_PREVENT_ON_VIEW)) {
        // The base page handles the click before the enabling is worked out again.
        CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
        UpdateEnabling();
        return TRUE;
    }
    return CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
}

BOOL CPrefPageDataEntry_CommandLine::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    CPreferenceCheckBoxPage::SaveOptions();
    const int choice = m_pOption.GetCurSel();
    // An empty selection is saved as 0, so a stored 5 that showed as blank turns into "Go to view
    // images" on the next save.
    const int32_t action = choice < 0 ? 0 : choice;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_commandLineOption = action; });
    return TRUE;
}

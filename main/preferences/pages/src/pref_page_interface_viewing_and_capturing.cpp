/*
 * Builds an options page of check boxes with one drop-down list below them that chooses how
 * retrieved images are shown. The constructor gives the base class a table that ties each check
 * box to a configuration field, and the other methods run the base class step first and then
 * handle the list. The stored mode travels from theConfiguration through SelectMode into the list,
 * and back through GetSelectedMode when SaveOptions runs.
 */
#include "preferences/pages/pref_page_interface_viewing_and_capturing.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"

namespace {

using F = CProgramConfigurationFields;
using InterfaceViewingAndCapturingPage = CPrefPageInterface_ViewingAndCapturing;

constexpr UINT kInterfaceViewingAndCapturingLabelId = 0xFFFF;

struct Mode {
    const char* text;
    int mode;
};
// The number, not the position in this table, is what gets stored, so entries may be reordered but
// an existing number must keep its meaning for saved configurations.
constexpr Mode kModes[] = {
    {"View Images As A Collection Of images", 0},
    {"View Images As A List Of Thumbnails", 1},
    {"View Images Grouped Anatomically", 2},
    {"View Images Grouped By Mixed Modality Studies", 3},
};

}  // namespace

CPrefPageInterface_ViewingAndCapturing::CPrefPageInterface_ViewingAndCapturing()
    : CPreferenceCheckBoxPage(
          IDD, "CPrefPageInterface_ViewingAndCapturing", "Viewing And Capturing Images Options",
          {
              {IDC_CONFIRM_VIEW, "Display a confirmation message when leaving the view images screen",
               &F::m_confirmLeavingView},
              {IDC_CONFIRM_CAPTURE, "Display a confirmation message when leaving the capture images screen",
               &F::m_confirmLeavingCapture},
              {IDC_DIRECT_SUB_IMAGES,
               "When viewing an images, allow direct selection of sub-images (if disabled, they are displayed as "
               "thumbnails that popup a selection dialog)",
               &F::m_allowSubImageSelection, FALSE, TRUE},
              {IDC_INTEGRITY_CHECKS,
               "Perform captured image data integrity checks (diagnostic option for use by technicians)",
               &F::m_captureIntegrityChecks},
              {IDC_ALLOW_MODE_CHANGES,
               "Allow users to change the way images are displayed (thumbnails, collections, anatomically)",
               &F::m_allowDisplayChanges},
          })
{
}

CPrefPageInterface_ViewingAndCapturing::~CPrefPageInterface_ViewingAndCapturing() = default;

void CPrefPageInterface_ViewingAndCapturing::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    // The row is placed from the height of the check boxes, so the base class must have created
    // them first.
    const int top = CheckBoxesHeight() + 2;
    m_displayModeLabel.Create("Display Images As:", WS_CHILD | WS_VISIBLE, Units(7, top + 2, 90, 10), this, kInterfaceViewingAndCapturingLabelId);
    m_displayMode.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                         Units(100, top, 220, 80), this, IDC_DISPLAY_MODE);
}

BOOL CPrefPageInterface_ViewingAndCapturing::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleBoldStatic(&m_displayModeLabel, FALSE, TRUE);
    for (const Mode& mode : kModes) {
        // The list sorts by translated text, so positions differ between languages. The mode
        // therefore travels as item data, set at once at the index AddString returned, before a
        // later insertion can shift it.
        const int index = m_displayMode.AddString(OSPTranslate(mode.text));
        m_displayMode.SetItemData(index, static_cast<DWORD_PTR>(mode.mode));
    }
    SelectMode(theConfiguration.m_retrievedImagesPageValue);
    return TRUE;
}

// Searches by item data in two passes: first for the requested mode, then for kFallbackMode. A
// stored value of 7 matches none of the four entries, so the second pass selects the fallback
// instead of leaving the list blank.
void CPrefPageInterface_ViewingAndCapturing::SelectMode(int mode)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < m_displayMode.GetCount(); ++i) {
            if (static_cast<int>(m_displayMode.GetItemData(i)) == mode) {
                m_displayMode.SetCurSel(i);
                return;
            }
        }
        mode = kFallbackMode;
    }
}

int CPrefPageInterface_ViewingAndCapturing::GetSelectedMode() const
{
    const int choice = m_displayMode.GetCurSel();
    return choice < 0 ? kFallbackMode : static_cast<int>(m_displayMode.GetItemData(choice));
}

BOOL CPrefPageInterface_ViewingAndCapturing::SaveOptions()
{
    // Without a window there are no controls to read, and the stored settings must stay as they
    // are.
    if (!GetSafeHwnd())
        return TRUE;
    CPreferenceCheckBoxPage::SaveOptions();
    const int mode = GetSelectedMode();
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_retrievedImagesPageValue = mode; });
    return TRUE;
}

/*
 * Edits three image deletion settings: when deletion is allowed, what it does to the file and how
 * the user confirms it. Each setting is stored as the row index of its list, so the order of the
 * strings in OnInitDialog is part of the stored format. FillList selects the stored index, Chosen
 * reads it back, and SaveOptions writes the three values together in one Change call.
 */
#include "preferences/pages/pref_page_image_deletion.h"

#include <initializer_list>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Appends without clearing first, so it must run once per list; a second run would duplicate the
// rows. A setting outside the rows, such as 5 in a list of three, leaves nothing selected, and
// Chosen then turns that into 0.
void FillList(CComboBox& list, std::initializer_list<const char*> items, int32_t setting)
{
    for (const char* item : items)
        list.AddString(OSPTranslate(item));
    list.SetCurSel(setting);
}

// The item index is the setting; no choice stores 0.
int32_t Chosen(const CComboBox& list)
{
    const int index = list.GetCurSel();
    return index < 0 ? 0 : index;
}

}  // namespace

CPrefPageImageDeletion::CPrefPageImageDeletion() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImageDeletion";
}

CPrefPageImageDeletion::~CPrefPageImageDeletion() = default;

void CPrefPageImageDeletion::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 62);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // CBS_SORT must stay out of this style: sorting would move the rows and change the meaning of
    // every stored index.
    constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    m_policyLabel.Create("Image deletion setting:", WS_CHILD | WS_VISIBLE, units(7, 6, 130, 10), this,
                         IDC_POLICY_LABEL);
    m_policy.Create(kList, units(140, 4, 180, 60), this, IDC_POLICY);
    m_actionLabel.Create("Image deletion action:", WS_CHILD | WS_VISIBLE, units(7, 24, 130, 10), this,
                         IDC_ACTION_LABEL);
    m_action.Create(kList, units(140, 22, 180, 60), this, IDC_ACTION);
    m_confirmationLabel.Create("Image deletion confirmation type:", WS_CHILD | WS_VISIBLE, units(7, 42, 130, 10), this,
                               IDC_CONFIRMATION_LABEL);
    m_confirmation.Create(kList, units(140, 40, 180, 60), this, IDC_CONFIRMATION);
}

BOOL CPrefPageImageDeletion::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPColorStatic* label : {&m_policyLabel, &m_actionLabel, &m_confirmationLabel}) {
        StyleBoldStatic(label, FALSE, TRUE);
        MarkRequiredStatic(label);
    }
    const CProgramConfigurationFields& store = theConfiguration;
    // New choices belong at the end of a list, since inserting or reordering rows would give
    // existing configurations another meaning. A stored policy of 1, for example, selects "Allow
    // image deletion only after acquisition".
    FillList(m_policy,
             {"Do NOT allow image deletion", "Allow image deletion only after acquisition", "Always allow image deletion"},
             store.m_imageDeletionPolicy);
    FillList(m_action, {"Move image to the Recycle Bin", "Destroy the image file"}, store.m_imageDeletionAction);
    FillList(m_confirmation,
             {"Require user to acknowledge a warning message", "Require user to enter validation code"},
             store.m_imageDeletionConfirmation);
    return TRUE;
}

BOOL CPrefPageImageDeletion::SaveOptions()
{
    // No window means no selection to read. Going on would risk overwriting the stored choices
    // with the 0 that Chosen gives for an empty selection.
    if (!GetSafeHwnd())
        return TRUE;
    const int32_t policy = Chosen(m_policy);
    const int32_t action = Chosen(m_action);
    const int32_t confirmation = Chosen(m_confirmation);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_imageDeletionPolicy = policy;
        fields.m_imageDeletionAction = action;
        fields.m_imageDeletionConfirmation = confirmation;
    });
    return TRUE;
}

void CPrefPageImageDeletion::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Image Deletion"), "");
}

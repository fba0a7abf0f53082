/*
 * Edits how patient ID numbers are hidden: whether to hide them, how many digits stay visible, and
 * which character replaces the rest. Both drop-down lists rely on position, the digit count being
 * the position plus one and the character being looked up in a fixed table. OnInitDialog turns
 * stored values into positions and SaveOptions turns positions back into values. The check box
 * greys the rest of the line through OnHideClicked.
 */
#include "preferences/pages/pref_page_interface_info_hidding.h"

#include <string>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// The mask characters in the order of the list.
constexpr char kMaskCharacters[] = {'x', 'X', '-', '_', '?', '*', '#', '~', '!'};
// The size in bytes equals the number of entries only because they are of type char; a wider type
// would need a division.
constexpr int kMaskChoices = sizeof(kMaskCharacters);

}  // namespace

CPrefPageInterface_InfoHidding::CPrefPageInterface_InfoHidding() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageInterface_InfoHidding";
}

CPrefPageInterface_InfoHidding::~CPrefPageInterface_InfoHidding() = default;

// Turns a list position into the character to store. Position 2 gives '-', while -1 for no
// selection, or any position past the end, falls back to the first entry, 'x'.
int CPrefPageInterface_InfoHidding::MaskCharacterOfChoice(int choice)
{
    return choice >= 0 && choice < kMaskChoices ? kMaskCharacters[choice] : kMaskCharacters[0];
}

// The reverse lookup, from stored code to list position: '*' gives 5. A code that is not in the
// table gives 0, so the page shows 'x' and stores that on the next save.
int CPrefPageInterface_InfoHidding::ChoiceOfMaskCharacter(int code)
{
    for (int choice = 0; choice < kMaskChoices; ++choice)
        if (kMaskCharacters[choice] == code)
            return choice;
    return 0;
}

void CPrefPageInterface_InfoHidding::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 40);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const DWORD label = WS_CHILD | WS_VISIBLE;
    // The lists must not sort themselves, because the position of an entry is what gets converted
    // on loading and saving.
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    m_hide.Create("Hide patient ID numbers*", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                  units(7, 4, 300, 12), this, IDC_HIDE_IDS);
    m_showLabel.Create("Show", label, units(7, 23, 30, 10), this, IDC_SHOW_LABEL);
    m_visibleDigits.Create(list, units(40, 21, 36, 100), this, IDC_VISIBLE_DIGITS);
    m_digitsLabel.Create("digits", label, units(80, 23, 30, 10), this, IDC_DIGITS_LABEL);
    m_replaceLabel.Create("replace rest with", label, units(112, 23, 70, 10), this, IDC_REPLACE_LABEL);
    m_maskCharacter.Create(list, units(186, 21, 36, 100), this, IDC_MASK_CHARACTER);
}

BOOL CPrefPageInterface_InfoHidding::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleCheckBox(&m_hide);
    for (COCTRLPColorStatic* text : {&m_showLabel, &m_digitsLabel, &m_replaceLabel})
        StyleNormalStatic(text, FALSE, TRUE);
    // The line reads: Show, the count, digits, replace rest with, the character.
    m_showLabel.SetRightAlign();
    m_replaceLabel.SetRightAlign();
    // The count n lands at position n - 1, which loading and saving both depend on.
    for (int digits = 1; digits <= 8; ++digits)
        m_visibleDigits.AddString(CString(std::to_string(digits).c_str()));
    // Walking the table itself keeps the list positions equal to the table indexes used by the two
    // lookup methods.
    for (char mask : kMaskCharacters)
        m_maskCharacter.AddString(CString(std::string(1, mask).c_str()));

    const CProgramConfiguration& store = theConfiguration;
    m_hide.SetCheck(store.m_maskIds ? 1 : 0);
    // A stored 4 selects position 3. A stored 0 becomes -1 and selects nothing, as does a count
    // above 8.
    m_visibleDigits.SetCurSel(store.m_maskVisibleDigits - 1);
    m_maskCharacter.SetCurSel(ChoiceOfMaskCharacter(store.m_maskCharacter));
    // The check is set by now, so the rest of the line can take its enabled state from it.
    OnHideClicked();
    return TRUE;
}

void CPrefPageInterface_InfoHidding::OnHideClicked()
{
    const BOOL hiding = m_hide.GetCheck() != 0;
    // The controls are of different classes, so the list type is spelled out to hold them all as
    // CWnd pointers.
    for (CWnd* control : std::initializer_list<CWnd*>{&m_visibleDigits, &m_maskCharacter, &m_showLabel,
                                                      &m_digitsLabel, &m_replaceLabel})
        control->EnableWindow(hiding);
}

BOOL CPrefPageInterface_InfoHidding::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_HIDE_IDS && HIWORD(wParam) == BN_CLICKED) {
        // The base class gets the click first; the line is then updated and the command ends here.
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        OnHideClicked();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageInterface_InfoHidding::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const int hide = m_hide.GetCheck() ? 1 : 0;
    // No choice stores 0, which the masker takes as one digit.
    const int digits = m_visibleDigits.GetCurSel() + 1;
    // With no character selected, the position is -1 and 'x' is stored.
    const int mask = MaskCharacterOfChoice(m_maskCharacter.GetCurSel());
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_maskIds = hide;
        fields.m_maskVisibleDigits = digits;
        fields.m_maskCharacter = mask;
    });
    return TRUE;
}

void CPrefPageInterface_InfoHidding::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Patient Information Hiding"), "");
}

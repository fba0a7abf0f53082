/*
 * Lets the user choose the workstation type, the default focus fields, the list font size and the
 * on-screen keyboard, and keeps the choices in theConfiguration. Most lists store the position of
 * the selected entry, so the order in which OnInitDialog adds entries is part of the stored
 * format. CreateControls must have run before OnInitDialog fills and selects. SaveOptions first
 * reads the controls into locals and then writes the fields in one Change call.
 */
#include "preferences/pages/pref_page_interface.h"

#include "configuration/interface_look.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Labels carry no id of their own.
constexpr UINT kInterfaceLabelId = 0xFFFF;

// The entries of the size list: "Window's Default", then 8 to 20 points.
constexpr int kFontChoices = 7;

// The position in this table is what m_onScreenKeyboardLayout stores: 0 is the standard layout and
// 6 is German. Inserting or reordering names would change the meaning of values already saved; a
// new name at the end would not.
const char* const kKeyboardLayouts[] = {
    "QWERTY / Standard", "Belgian",   "Danish",   "Dutch",      "Finnish", "French",  "German",  "Hungarian",
    "Italian",           "Irish",     "Norwegian", "Portuguese", "Slovenian", "Spanish", "Swedish", "Swiss",
};

// The lists are created without CBS_SORT, so entries stay in the order given here even when their
// translations would sort differently.
void InterfaceFill(CComboBox& box, std::initializer_list<const char*> items)
{
    for (const char* item : items)
        box.AddString(OSPTranslate(item));
}

// A choice of a list that always stores a value: no selection stores 0.
int ChoiceOrZero(const CComboBox& box)
{
    const int choice = box.GetCurSel();
    // GetCurSel reports no selection as CB_ERR, which is -1.
    return choice < 0 ? 0 : choice;
}

}  // namespace

CPrefPageInterface::CPrefPageInterface() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageInterface";
}

CPrefPageInterface::~CPrefPageInterface() = default;

int CPrefPageInterface::ListFontSizeOfChoice(int choice)
{
    // The last size for the last choice and for no choice at all.
    return ListControlFontSizeOfChoice(choice);
}

// Finds the first entry whose size is at least the given one, which relies on the sizes rising
// with the choice. If choice 1 is 8 points and choice 2 is 10, a size of 9 fails the test for 1
// and gives 2. Zero and negative sizes give the default entry 0.
int CPrefPageInterface::ChoiceOfListFontSize(int size)
{
    if (size <= 0)
        return 0;
    // The loop stops before the last entry, number 6, which takes whatever is larger than the
    // sizes before it.
    for (int choice = 1; choice < kFontChoices - 1; ++choice)
        if (size <= ListControlFontSizeOfChoice(choice))
            return choice;
    return kFontChoices - 1;
}

void CPrefPageInterface::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 132);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const DWORD label = WS_CHILD | WS_VISIBLE;
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    const DWORD check = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_workstationLabel.Create("What Type Of Workstation Is This?", label, units(7, 6, 150, 10), this, kInterfaceLabelId);
    // The height of a drop-down list includes its opened part, so 80 units may reach past the next
    // row, which starts only 17 units lower.
    m_workstation.Create(list, units(160, 4, 160, 80), this, IDC_WORKSTATION);
    m_worklistFocusLabel.Create("Default Worklist Focus:", label, units(7, 23, 150, 10), this, kInterfaceLabelId);
    m_worklistFocus.Create(list, units(160, 21, 160, 80), this, IDC_WORKLIST_FOCUS);
    m_queryFocusLabel.Create("Default Query Focus:", label, units(7, 40, 150, 10), this, kInterfaceLabelId);
    m_queryFocus.Create(list, units(160, 38, 160, 80), this, IDC_QUERY_FOCUS);
    m_fontSizeLabel.Create("List Control Font Size:", label, units(7, 57, 150, 10), this, kInterfaceLabelId);
    m_fontSize.Create(list, units(160, 55, 160, 80), this, IDC_FONT_SIZE);
    m_showKeyboards.Create("Show on-screen keyboards", check, units(7, 76, 300, 12), this, IDC_SHOW_KEYBOARDS);
    m_keyboardLanguage.Create(list, units(20, 92, 140, 120), this, IDC_KEYBOARD_LANGUAGE);
    m_keyboardKind.Create(list, units(170, 92, 150, 60), this, IDC_KEYBOARD_KIND);
    m_keyboardUpdates.Create("Allow keyboard state updates", check, units(20, 112, 280, 12), this,
                             IDC_KEYBOARD_UPDATES);
}

BOOL CPrefPageInterface::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPColorStatic* text : {&m_workstationLabel, &m_worklistFocusLabel, &m_queryFocusLabel, &m_fontSizeLabel})
        StyleBoldStatic(text, FALSE, TRUE);
    StyleCheckBox(&m_showKeyboards);
    StyleCheckBox(&m_keyboardUpdates);

    InterfaceFill(m_workstation, {"Image capture and viewing", "Image viewing only", "Image capture only"});
    InterfaceFill(m_worklistFocus, {"Patient ID", "Patient last name", "Patient first name", "Patient DOB", "Patient sex",
                           "Accession Number"});
    InterfaceFill(m_queryFocus, {"Patient ID", "Patient last name", "Patient first name", "Patient DOB", "Patient sex"});
    InterfaceFill(m_fontSize, {"Window's Default", "8", "10", "12", "14", "18", "20"});
    for (const char* layout : kKeyboardLayouts)
        m_keyboardLanguage.AddString(OSPTranslate(layout));
    InterfaceFill(m_keyboardKind, {"Block Keyboard", "Standard Keyboard"});

    const CProgramConfiguration& store = theConfiguration;
    // A stored -1 leaves this list without a selection, which matches what SaveOptions writes when
    // nothing is chosen.
    m_workstation.SetCurSel(store.m_stationType);
    m_worklistFocus.SetCurSel(store.m_worklistDefaultFocus);
    m_queryFocus.SetCurSel(store.m_queryDefaultFocus);
    // The file keeps the size's place in the list.
    const int storedChoice = store.m_listFontSize;
    // Going from choice to size and back yields an index from 0 to 6 whatever number was stored,
    // so the selection stays inside the list.
    m_fontSize.SetCurSel(ChoiceOfListFontSize(ListFontSizeOfChoice(storedChoice)));
    m_showKeyboards.SetCheck(store.m_showOnScreenKeyboards ? 1 : 0);
    m_keyboardLanguage.SetCurSel(store.m_onScreenKeyboardLayout);
    // The file keeps 0 for the block keyboard, 1 for the standard one.
    m_keyboardKind.SetCurSel(store.m_onScreenKeyboardKind == 0 ? 0 : 1);
    m_keyboardUpdates.SetCheck(store.m_allowKeyboardStateUpdates ? 1 : 0);
    // Must follow the SetCheck above, because it reads the box to decide whether the keyboard
    // controls start enabled.
    OnShowKeyboardsClicked();
    return TRUE;
}

// The three controls are only enabled or disabled. Their values stay, and SaveOptions stores them
// even while the keyboards are switched off.
void CPrefPageInterface::OnShowKeyboardsClicked()
{
    const BOOL shown = m_showKeyboards.GetCheck() != 0;
    m_keyboardLanguage.EnableWindow(shown);
    m_keyboardKind.EnableWindow(shown);
    m_keyboardUpdates.EnableWindow(shown);
}

BOOL CPrefPageInterface::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_SHOW_KEYBOARDS && HIWORD(wParam) == BN_CLICKED) {
        // The base class sees the click before the box is read.
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        OnShowKeyboardsClicked();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

// Without a window there are no controls to read, so the configuration is left alone and TRUE is
// returned.
BOOL CPrefPageInterface::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    // Stored as chosen, no choice included.
    const int workstation = m_workstation.GetCurSel();
    const int worklistFocus = ChoiceOrZero(m_worklistFocus);
    const int queryFocus = ChoiceOrZero(m_queryFocus);
    // Same conversion as on loading, so what is stored is a list position from 0 to 6, not a point
    // size.
    const int fontChoice = ChoiceOfListFontSize(ListFontSizeOfChoice(m_fontSize.GetCurSel()));
    const int showKeyboards = m_showKeyboards.GetCheck() ? 1 : 0;
    const int language = ChoiceOrZero(m_keyboardLanguage);
    // Only entry 0 counts as the block keyboard; no selection gives -1 and is therefore stored as
    // 1, the standard one.
    const BOOL blockLayout = m_keyboardKind.GetCurSel() == 0;
    const int updates = m_keyboardUpdates.GetCheck() ? 1 : 0;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_stationType = workstation;
        fields.m_worklistDefaultFocus = worklistFocus;
        fields.m_queryDefaultFocus = queryFocus;
        fields.m_listFontSize = fontChoice;
        fields.m_showOnScreenKeyboards = showKeyboards;
        fields.m_onScreenKeyboardLayout = language;
        fields.m_onScreenKeyboardKind = blockLayout ? 0 : 1;
        fields.m_allowKeyboardStateUpdates = updates;
    });
    return TRUE;
}

void CPrefPageInterface::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Interface Display Options"), "");
}

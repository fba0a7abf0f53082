/*
 * Fills, enables and reads the rows for referring doctor, responsible person, branch of service,
 * species with breed, and teeth. CreateControls builds the windows of a row, OnInitDialog styles
 * them and gives them their first content, and Refresh rebuilds the lists from the configuration
 * and the doctors database. Values are read from the controls at the time of the call, except the
 * teeth, which are kept in a member because the row shows just a description. The combo boxes hold
 * a blank row for no choice, and ClearFields selects row 0 to return to it. The teeth row asks the
 * species row in the same parent list for its species.
 */
#include "pages/field_page_coded_values.h"

#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "capture/select_teeth_dlg.h"
#include "controls/dialog_styling.h"
#include "controls/scrollable_options_list.h"
#include "controls/teeth_selection_functions.h"
#include "databases/doctors_database.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/person_names.h"
#include "pages/field_list.h"
#include "utility/text_parsing.h"
#include "utility/translator.h"

namespace {

void StyleCaption(COCTRLPColorStatic& caption, const COSPBackground& background)
{
    StyleNormalStatic(&caption, FALSE, TRUE);
    caption.background.Assign(background);
}

// Takes any window, so it serves edit fields and combo boxes alike. For a combo box the window
// text is the text of the selected row, and the blank row gives an empty string.
CString Trimmed(CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    text.Trim();
    return text;
}

// The defined terms of Responsible Person Role; not translated.
const char* const kRoles[] = {"OWNER",     "PARENT",   "CHILD",     "SPOUSE", "SIBLING",      "RELATIVE",
                              "GUARDIAN",  "CUSTODIAN", "AGENT", "INVESTIGATOR", "VETERINARIAN"};

}  // namespace

// ---- referring doctor ----

CFieldPage_ReferringDoctor::CFieldPage_ReferringDoctor(CWnd* parent) : CFieldPage_BASE(IDD, parent)
{
    templateName = "CFieldPage_ReferringDoctor";
}

// Both combo boxes get the same rectangle. The drop-down list starts without WS_VISIBLE, and
// Refresh then shows one of the two. The height of 120 units includes the dropped-down part of the
// box.
void CFieldPage_ReferringDoctor::CreateControls()
{
    SizePage(1);
    const DWORD visible = WS_CHILD | WS_VISIBLE;
    m_caption.Create("Referring Doctor:", visible, Units(0, 1, 85, 13), this, IDC_CAPTION);
    m_editable.Create(visible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL,
                      Units(90, 1, 148, 120), this, IDC_EDITABLE);
    m_list.Create(WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, Units(90, 1, 148, 120), this,
                  IDC_LIST);
    m_button.Create("", visible | WS_TABSTOP | BS_PUSHBUTTON, Units(241, 1, 14, 13), this, IDC_BUTTON);
}

BOOL CFieldPage_ReferringDoctor::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    StyleCaption(m_caption, background);
    m_button.SetBitmap(133, RGB(192, 192, 192));
    Refresh();
    return TRUE;
}

BOOL CFieldPage_ReferringDoctor::Refresh()
{
    // "Allow entry of custom doctor names on worklist screen" rules both hosts.
    const BOOL custom = theConfiguration.m_referringDoctorOption != 0;
    // Exactly one of the two overlapping boxes is shown, and that one alone is filled below.
    // Resetting it drops the earlier choice, which is not selected again.
    m_editable.ShowWindow(custom ? SW_SHOW : SW_HIDE);
    m_list.ShowWindow(custom ? SW_HIDE : SW_SHOW);
    CComboBox& shown = custom ? m_editable : m_list;
    shown.ResetContent();
    // Both boxes are created with CBS_SORT, so the empty string sorts in front of the names and
    // row 0 is the blank row that ClearFields selects.
    shown.AddString("");
    CStringArray names;
    theDoctorsDatabase.GetDoctorNames(names);
    for (int i = 0; i < names.GetSize(); ++i)
        if (!names[i].IsEmpty())
            shown.AddString(names[i]);
    return TRUE;
}

// The first argument, data entry allowed, is ignored here, so the row follows the second alone.
// Both boxes are switched, because a later Refresh may bring the hidden one to the front.
void CFieldPage_ReferringDoctor::EnableFields(BOOL, BOOL enable)
{
    m_button.EnableWindow(enable);
    m_editable.EnableWindow(enable);
    m_list.EnableWindow(enable);
    EnableCaption(m_caption, enable);
}

// Clears both boxes whichever is shown. Selecting row 0 in a list that was never filled fails
// without effect.
void CFieldPage_ReferringDoctor::ClearFields()
{
    m_editable.SetCurSel(0);
    m_list.SetCurSel(0);
}

// The box is chosen by the configuration option and not by visibility. After a change of the
// option, Refresh has to run before this is called, or the text comes from the box that is still
// hidden.
CString CFieldPage_ReferringDoctor::ReadDoctor()
{
    return Trimmed(theConfiguration.m_referringDoctorOption ? m_editable : m_list);
}

BOOL CFieldPage_ReferringDoctor::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_BUTTON && HIWORD(wParam) == BN_CLICKED) {
        // Refused permission is reported by the check; the list is read again anyway.
        theDoctorsDatabase.ShowDoctorList(this);
        Refresh();
        return TRUE;
    }
    return CFieldPage_BASE::OnCommand(wParam, lParam);
}

// ---- responsible person ----

CFieldPage_ResponsiblePerson::CFieldPage_ResponsiblePerson(CWnd* parent) : CFieldPage_BASE(IDD, parent)
{
    templateName = "CFieldPage_ResponsiblePerson";
}

void CFieldPage_ResponsiblePerson::CreateControls()
{
    SizePage(2);
    const DWORD visible = WS_CHILD | WS_VISIBLE;
    m_nameCaption.Create("Responsible Person Name:", visible, Units(0, 1, 85, 13), this, IDC_NAME_CAPTION);
    m_name.Create(visible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, Units(90, 1, 165, 13), this, IDC_NAME);
    m_roleCaption.Create("Role", visible, Units(0, 16, 85, 13), this, IDC_ROLE_CAPTION);
    m_role.Create(visible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, Units(90, 16, 165, 120), this,
                  IDC_ROLE);
}

BOOL CFieldPage_ResponsiblePerson::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    StyleCaption(m_nameCaption, background);
    StyleCaption(m_roleCaption, background);
    FillRoles();
    return TRUE;
}

// Resetting the list also drops the selection, so a Refresh leaves the role unselected. The list
// is sorted, which keeps the empty entry at row 0 for ClearFields.
void CFieldPage_ResponsiblePerson::FillRoles()
{
    m_role.ResetContent();
    m_role.AddString("");
    for (const char* role : kRoles)
        m_role.AddString(role);
}

BOOL CFieldPage_ResponsiblePerson::Refresh()
{
    FillRoles();
    return TRUE;
}

// Needs both flags: a row that may be shown but not edited stays grey, captions included.
void CFieldPage_ResponsiblePerson::EnableFields(BOOL dataEntryAllowed, BOOL enable)
{
    const BOOL on = dataEntryAllowed && enable;
    m_name.EnableWindow(on);
    m_role.EnableWindow(on);
    EnableCaption(m_nameCaption, on);
    EnableCaption(m_roleCaption, on);
}

void CFieldPage_ResponsiblePerson::ClearFields()
{
    m_name.SetWindowText("");
    m_role.SetCurSel(0);
}

CString CFieldPage_ResponsiblePerson::ReadRole() { return Trimmed(m_role); }

// Splits the typed name into its parts, applies the upper case option to them and joins them
// again. Reading can change the field: the joined form is written back, so the user sees the name
// that will be used.
CString CFieldPage_ResponsiblePerson::ReadName()
{
    const CString typed = Trimmed(m_name);
    CString given, middle, family, rest;
    OSPSplitPersonName(typed, given, middle, family, rest);
    if (theConfiguration.m_upperCasePatientNames) {
        // Walks over pointers so that the four strings themselves are changed. A loop over values
        // would convert copies and leave the joined name as typed.
        for (CString* part : {&given, &middle, &family, &rest})
            part->MakeUpper();
    }
    const CString joined = BuildPersonName(given, middle, family, rest);
    // A name typed with the component separator is left in the field as it stands, although the
    // joined form is still what the caller gets.
    if (typed.Find('^') < 0)
        m_name.SetWindowText(joined);
    return joined;
}

// ---- branch of service ----

CFieldPage_BranchOfService::CFieldPage_BranchOfService(CWnd* parent) : CFieldPage_BASE(IDD, parent)
{
    templateName = "CFieldPage_BranchOfService";
}

void CFieldPage_BranchOfService::CreateControls()
{
    SizePage(1);
    m_caption.Create("Branch of Service:", WS_CHILD | WS_VISIBLE, Units(0, 1, 85, 13), this, IDC_CAPTION);
    m_combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                   Units(90, 1, 165, 160), this, IDC_COMBO);
}

BOOL CFieldPage_BranchOfService::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    StyleCaption(m_caption, background);
    Refresh();
    return TRUE;
}

// Builds the list from the two branch options and then selects the configured branch, not the one
// selected before. If none is configured, or it is not in the list, the box ends without a
// selection.
BOOL CFieldPage_BranchOfService::Refresh()
{
    CStringArray branches;
    SetMilitaryBranchList(branches, theConfiguration.m_detailedMilitaryBranches != 0,
                          theConfiguration.m_internationalMilitaries != 0);
    m_combo.ResetContent();
    for (int i = 0; i < branches.GetSize(); ++i) {
        // The list is sorted, so AddString returns the sorted position, which can differ from i.
        // The item data keeps the index into the branch array: if the third branch sorts to row 0,
        // row 0 carries 2. It stays with its entry when later insertions move the row.
        const int row = m_combo.AddString(branches[i]);
        if (row >= 0)
            m_combo.SetItemData(row, static_cast<DWORD_PTR>(i));
    }
    const int blank = m_combo.AddString(" ");
    if (blank >= 0)
        m_combo.SetItemData(blank, static_cast<DWORD_PTR>(-1));
    const CString& wanted = theConfiguration.m_branchOfService;
    // Runs after the last insertion, because a row number found earlier could be shifted by a
    // sorted insert. The comparison ignores case.
    for (int i = 0; i < m_combo.GetCount(); ++i) {
        CString text;
        m_combo.GetLBText(i, text);
        if (!wanted.IsEmpty() && text.CompareNoCase(wanted) == 0) {
            m_combo.SetCurSel(i);
            break;
        }
    }
    return TRUE;
}

void CFieldPage_BranchOfService::EnableFields(BOOL dataEntryAllowed, BOOL enable)
{
    const BOOL on = dataEntryAllowed && enable;
    m_combo.EnableWindow(on);
    EnableCaption(m_caption, on);
}

void CFieldPage_BranchOfService::ClearFields() { m_combo.SetCurSel(0); }

// The text is returned untrimmed: the blank row reads as one space, a box without selection as an
// empty string.
CString CFieldPage_BranchOfService::ReadBranch()
{
    CString text;
    m_combo.GetWindowText(text);
    return text;
}

// ---- species and breed ----

CFieldPage_SpeciesBreed::CFieldPage_SpeciesBreed(CWnd* parent, BOOL selectDefaultSpecies)
    : CFieldPage_BASE(IDD, parent), m_selectDefaultSpecies(selectDefaultSpecies)
{
    templateName = "CFieldPage_SpeciesBreed";
}

void CFieldPage_SpeciesBreed::CreateControls()
{
    SizePage(2);
    const DWORD visible = WS_CHILD | WS_VISIBLE;
    const DWORD combo = visible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    m_speciesCaption.Create("Species", visible, Units(0, 1, 85, 13), this, IDC_SPECIES_CAPTION);
    m_species.Create(combo, Units(90, 1, 165, 13), this, IDC_SPECIES);
    m_breedCaption.Create("Breed:", visible, Units(0, 16, 85, 13), this, IDC_BREED_CAPTION);
    m_breed.Create(combo, Units(90, 16, 165, 13), this, IDC_BREED);
}

BOOL CFieldPage_SpeciesBreed::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    StyleCaption(m_speciesCaption, background);
    StyleCaption(m_breedCaption, background);
    FillSpecies();
    FillBreeds();
    return TRUE;
}

// Puts the group name in the first text and its code in the second; the code is what is searched
// for and read back. These boxes are not sorted, so the blank entry added first stays at row 0,
// which SelectedCode relies on.
void CFieldPage_SpeciesBreed::FillSpecies()
{
    m_species.ResetContent();
    int row = -1;
    m_species.AddDualSingleLineEntry(&row, "", "", 0, 0xFFFFFFFF, 0, 0);
    std::vector<const DicomCodeEntry*> groups;
    ListSpeciesGroups(groups);
    const CStringArray& limit = theConfiguration.m_limitedSpeciesCodes;
    for (const DicomCodeEntry* group : groups) {
        // An empty limit list means no limit. Otherwise a group is offered when its code is in the
        // list, ignoring case.
        if (limit.GetSize() > 0) {
            bool listed = false;
            for (int i = 0; i < limit.GetSize() && !listed; ++i)
                listed = limit[i].CompareNoCase(group->code) == 0;
            if (!listed)
                continue;
        }
        m_species.AddDualSingleLineEntry(&row, GetSpeciesGroupName(group->code), group->code, 0, 0xFFFFFFFF, 1, 0);
    }
    // Without the default option no row is selected here, and the caller decides. With it, a
    // configured species that is empty or not offered falls back to the blank row.
    if (m_selectDefaultSpecies) {
        const int found = m_species.FindSecondText(0, theConfiguration.m_species);
        m_species.SetCurSel(found >= 0 && !theConfiguration.m_species.IsEmpty() ? found : 0);
    }
}

// Rebuilds the breeds for the species selected at this moment, so it has to run after the species
// selection was set. Without a species, or when the filter leaves nothing, just the blank row
// remains and the box is disabled.
void CFieldPage_SpeciesBreed::FillBreeds()
{
    const CString species = SelectedCode(m_species);
    m_breed.ResetContent();
    std::vector<const DicomCodeEntry*> breeds;
    if (!species.IsEmpty()) {
        ListBreedsOfSpecies(species, breeds, TRUE);
        FilterBreedList(breeds, theConfiguration.m_dicomBreedCodes != 0, theConfiguration.m_extendedBreedCodes != 0);
    }
    const BOOL any = !breeds.empty();
    // Includes m_enabled so that refilling the list cannot switch the box on while the page itself
    // is disabled.
    m_breed.EnableWindow(any && m_enabled);
    EnableCaption(m_breedCaption, any && m_enabled);
    int row = -1;
    m_breed.AddDualSingleLineEntry(&row, "", "", 0, 0xFFFFFFFF, 0, 0);
    for (const DicomCodeEntry* breed : breeds)
        m_breed.AddDualSingleLineEntry(&row, GetBreedShortName(breed), breed->code, 0, 0xFFFFFFFF, 1, 0);
    m_breed.SetCurSel(0);
}

// Row 0 is the blank entry and -1 means no selection; both give an empty code.
CString CFieldPage_SpeciesBreed::SelectedCode(COCTRLPComboBox& combo)
{
    const int selected = combo.GetCurSel();
    if (selected <= 0)
        return CString();
    COCTRLPComboBoxEntryBase* entry = combo.GetEntry(selected);
    return entry ? entry->GetSecondText() : CString();
}

BOOL CFieldPage_SpeciesBreed::Refresh()
{
    // Has to be read before FillSpecies empties the list. The code is kept and not the row,
    // because a changed limit list can move the species to another row. With a default species the
    // configured one is selected instead and the breeds are rebuilt.
    const CString kept = SelectedCode(m_species);
    FillSpecies();
    if (m_selectDefaultSpecies) {
        FillBreeds();
    } else {
        const int found = kept.IsEmpty() ? 0 : m_species.FindSecondText(0, kept);
        m_species.SetCurSel(found >= 0 ? found : 0);
    }
    return TRUE;
}

BOOL CFieldPage_SpeciesBreed::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Handles a selection made by the user; ClearFields and SetSpeciesAndBreed change the species
    // in code and call FillBreeds themselves.
    if (LOWORD(wParam) == IDC_SPECIES && HIWORD(wParam) == CBN_SELCHANGE) {
        FillBreeds();
        return TRUE;
    }
    return CFieldPage_BASE::OnCommand(wParam, lParam);
}

void CFieldPage_SpeciesBreed::EnableFields(BOOL dataEntryAllowed, BOOL enable)
{
    // Remembered because FillBreeds needs the state again when the species changes later.
    m_enabled = dataEntryAllowed && enable;
    EnableCaption(m_speciesCaption, m_enabled);
    m_species.EnableWindow(m_enabled);
    // The breed list is usable only when the species has breeds.
    const BOOL breeds = m_breed.GetCount() > 1;
    // The blank row counts too: a count of 1 means no breeds, while three breeds give a count of
    // 4.
    m_breed.EnableWindow(m_enabled && breeds);
    EnableCaption(m_breedCaption, m_enabled && breeds);
}

void CFieldPage_SpeciesBreed::ClearFields()
{
    m_species.SetCurSel(0);
    FillBreeds();
}

// The order matters: the breed can be searched for only after the list was filled for the new
// species. Clearing first makes an unknown or missing code end on the blank row instead of keeping
// the previous animal's value.
void CFieldPage_SpeciesBreed::SetSpeciesAndBreed(const char* species, const char* breed)
{
    ClearFields();
    if (species && *species) {
        const int found = m_species.FindSecondText(0, species);
        if (found >= 0)
            m_species.SetCurSel(found);
    }
    FillBreeds();
    if (breed && *breed) {
        const int found = m_breed.FindSecondText(0, breed);
        if (found >= 0)
            m_breed.SetCurSel(found);
    }
}

CString CFieldPage_SpeciesBreed::ReadSpecies() { return SelectedCode(m_species); }
CString CFieldPage_SpeciesBreed::ReadBreed() { return SelectedCode(m_breed); }

// ---- teeth ----

CFieldPage_Teeth::CFieldPage_Teeth(CWnd* parent) : CFieldPage_BASE(IDD, parent)
{
    templateName = "CFieldPage_Teeth";
}

void CFieldPage_Teeth::CreateControls()
{
    SizePage(1);
    const DWORD visible = WS_CHILD | WS_VISIBLE;
    m_caption.Create("Teeth:", visible, Units(0, 1, 85, 13), this, IDC_CAPTION);
    m_text.Create("", visible, Units(90, 1, 148, 13), this, IDC_TEXT);
    m_button.Create("", visible | WS_TABSTOP | BS_PUSHBUTTON, Units(241, 1, 14, 13), this, IDC_BUTTON);
}

BOOL CFieldPage_Teeth::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    StyleCaption(m_caption, background);
    StyleCaption(m_text, background);
    m_button.SetBitmap(234, RGB(192, 192, 192));
    ShowSelection();
    return TRUE;
}

// Has to follow every change of m_selection, because the text field does not update by itself.
void CFieldPage_Teeth::ShowSelection()
{
    CString text;
    OSPGetTeethDescription(text, &m_selection, "", OSPTranslate("<All Teeth>"));
    m_text.SetWindowText(text);
}

void CFieldPage_Teeth::EnableFields(BOOL, BOOL enable)
{
    m_button.EnableWindow(enable);
    EnableCaption(m_text, enable);
    EnableCaption(m_caption, enable);
}

void CFieldPage_Teeth::ClearFields()
{
    m_selection = tagOSPTeethSelection{};
    ShowSelection();
}

// Looks for the species row among the pages of the parent list and turns its code into a dentition
// value. The result is 0 when that row is not found.
UINT CFieldPage_Teeth::CurrentSpecies()
{
    auto* list = dynamic_cast<COCTRLPScrollableOptionsList*>(GetParent());
    auto* species = dynamic_cast<CFieldPage_SpeciesBreed*>(FieldListFindPage(list, kSpeciesBreedPage));
    return species ? static_cast<UINT>(GetSpeciesDentition(species->ReadSpecies())) : 0;
}

tagOSPTeethSelection CFieldPage_Teeth::ReadTeeth()
{
    // Taken again at each read, since the species row may have changed after the teeth were
    // chosen.
    m_selection.species = CurrentSpecies();
    return m_selection;
}

BOOL CFieldPage_Teeth::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_BUTTON && HIWORD(wParam) == BN_CLICKED) {
        OnChoose();
        return TRUE;
    }
    return CFieldPage_BASE::OnCommand(wParam, lParam);
}

void CFieldPage_Teeth::OnChoose()
{
    // The dialog works on its own copies, so cancelling leaves m_selection and the shown text as
    // they were.
    CSelectTeethDlg dialog(this);
    dialog.m_adultTeeth = m_selection.adultTeeth;
    dialog.m_deciduousTeeth = m_selection.deciduousTeeth;
    dialog.m_speciesGroup = CurrentSpecies();
    CRect rect;
    // Gives screen coordinates; the dialog is handed the top right corner of the button as its
    // position.
    m_button.GetWindowRect(rect);
    dialog.m_position = CPoint(rect.right, rect.top);
    if (dialog.DoModal() != IDOK)
        return;
    m_selection.adultTeeth = dialog.m_adultTeeth;
    m_selection.deciduousTeeth = dialog.m_deciduousTeeth;
    m_selection.species = dialog.m_speciesGroup;
    // The two formats come from the shared teeth selection and not from the dialog members. They
    // are read after the dialog has closed, so they are the values in force at that time.
    m_selection.adultFormat = theTeethSelection.m_selection.adultFormat;
    m_selection.deciduousFormat = theTeethSelection.m_selection.deciduousFormat;
    ShowSelection();
}

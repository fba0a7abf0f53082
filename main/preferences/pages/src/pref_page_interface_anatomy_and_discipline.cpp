/*
 * Sets the discipline, the default species, the species on offer and the breed code options. The
 * base class handles the check boxes, and this class fills two combo boxes and a checked list from
 * the configuration and from the species groups. A new discipline makes the page ask for a refresh
 * of the tooth control page, which is independent of saving. SaveOptions works in stages, so a
 * warning that returns FALSE leaves the earlier stages stored. Species are stored as codes, not as
 * names or positions.
 */
#include "preferences/pages/pref_page_interface_anatomy_and_discipline.h"

#include <algorithm>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/combo_box_entries.h"
#include "controls/dialog_styling.h"
#include "dicom_adapters/patient_codes.h"
#include "platform/common_control_messages.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

using F = CProgramConfigurationFields;

constexpr UINT kInterfaceAnatomyAndDisciplineLabelId = 0xFFFF;
constexpr UINT kDisciplinePicture = 24039;

// One entry of the discipline list. The texts are the English keys handed to OSPTranslate when the
// list is filled.
struct Discipline {
    // The number kept in m_discipline; changing it would give saved settings another meaning.
    DWORD value;
    const char* caption;
    const char* description;
    // Draws a line above the entry, which parts the human, veterinary and podiatry groups.
    bool separatorBefore;
};

constexpr Discipline kDisciplines[] = {
    {0, "Human General",
     "General human image acquisition - Images are taken on general structures such as the head, arm, leg and "
     "similar.",
     false},
    {1, "Human Dental", "Human dental acquisition - Images are taken based on anatomy and/or tooth selections.", false},
    {2, "Veterinary General",
     "General veterinary image acquisition - Images are taken by selecting a species/breed and are based on general "
     "structures such as the head, arm, leg and similar.",
     true},
    {3, "Veterinary Dental",
     "Veterinary dental acquisition - Images are taken by selecting a species/breed and are based on anatomy and/or "
     "tooth selections.",
     false},
    {4, "Podiatry", "Podiatry image acquisition - Images are taken on general structures such as the leg, foot and "
                    "similar.",
     true},
};

// Returns pointers to the entries, without copying them. The position in this vector serves as
// item data in the limited species list.
std::vector<const DicomCodeEntry*> SpeciesGroups()
{
    std::vector<const DicomCodeEntry*> groups;
    ListSpeciesGroups(groups);
    return groups;
}

// Ignores case, so a stored "abc" matches a species code "ABC". An empty array holds nothing; the
// callers decide what that means.
BOOL HoldsCode(const CStringArray& codes, const char* code)
{
    for (INT_PTR i = 0; i < codes.GetSize(); ++i)
        if (codes.GetAt(i).CompareNoCase(code) == 0)
            return TRUE;
    return FALSE;
}

}  // namespace

CPrefPageInterface_AnatomyAndDiscipline::CPrefPageInterface_AnatomyAndDiscipline()
    : CPreferenceCheckBoxPage(IDD, "CPrefPageInterface_AnatomyAndDiscipline", "Anatomy And Discipline Options",
                              {
                                  {IDC_REQUIRE_SPECIES, "User has to select a species when acquring images",
                                   &F::m_requireSpecies},
                                  {IDC_DICOM_BREEDS, "Include DICOM Breed Codes for veterinary disciplines ",
                                   &F::m_dicomBreedCodes},
                                  {IDC_EXTENDED_BREEDS, "Include Extended Breed Codes for veterinary disciplines ",
                                   &F::m_extendedBreedCodes},
                              })
{
}

CPrefPageInterface_AnatomyAndDiscipline::~CPrefPageInterface_AnatomyAndDiscipline() = default;

void CPrefPageInterface_AnatomyAndDiscipline::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    // Places the remaining controls below the base class's check boxes, however many the
    // constructor lists.
    const int top = CheckBoxesHeight() + 2;
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    m_disciplineLabel.Create("Discipline:", WS_CHILD | WS_VISIBLE, Units(7, top + 2, 120, 10), this, kInterfaceAnatomyAndDisciplineLabelId);
    m_discipline.Create(list, Units(130, top, 190, 120), this, IDC_DISCIPLINE);
    m_speciesLabel.Create("Default species when in vet mode:", WS_CHILD | WS_VISIBLE, Units(7, top + 20, 120, 10),
                          this, kInterfaceAnatomyAndDisciplineLabelId);
    m_defaultSpecies.Create(list, Units(130, top + 18, 190, 120), this, IDC_DEFAULT_SPECIES);
    m_limitedSpecies.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT, Units(7, top + 36, 313, 92),
                            this, IDC_LIMITED_SPECIES);
}

BOOL CPrefPageInterface_AnatomyAndDiscipline::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleBoldStatic(&m_disciplineLabel, FALSE, TRUE);
    StyleBoldStatic(&m_speciesLabel, FALSE, TRUE);
    for (const Discipline& discipline : kDisciplines) {
        if (discipline.separatorBefore) {
            // The separator is an entry of its own, so positions and discipline values drift
            // apart: Podiatry has the value 4 but comes after four disciplines and two separators.
            // That is why the choice is read and set by value.
            if (COCTRLPComboBoxEntrySeparator* separator = m_discipline.AddSeparator(2))
                separator->userValues[0] = kSeparatorValue;
        }
        COCTRLPComboBox::EntryValues values;
        values.firstText = OSPTranslate(discipline.caption);
        values.secondText = OSPTranslate(discipline.description);
        values.bitmapId = kDisciplinePicture;
        values.userValue0 = discipline.value;
        values.widthRatio = 0.33;
        m_discipline.AddDualMultipleLineEntryEx(values);
    }
    // A stored number that matches no entry falls back to the first one, Human General.
    if (!m_discipline.SelectByValue(-1, static_cast<DWORD>(theConfiguration.m_discipline)))
        m_discipline.SetCurSel(0);
    FillDefaultSpeciesList();
    m_limitedSpecies.InsertColumn(0, OSPTranslate("Species"));
    m_limitedSpecies.InsertColumn(1, OSPTranslate("Code Value"));
    // The check boxes must be switched on before the rows are filled, because
    // FillLimitedSpeciesList ticks rows as it adds them.
    OSPListSetCheckBoxes(&m_limitedSpecies);
    FillLimitedSpeciesList();
    return TRUE;
}

void CPrefPageInterface_AnatomyAndDiscipline::FillDefaultSpeciesList()
{
    m_defaultSpecies.ResetContent();
    COCTRLPComboBox::EntryValues none;
    // The blank entry at position 0 lets the user choose to have no default species.
    m_defaultSpecies.AddDualSingleLineEntryEx(none);
    const auto groups = SpeciesGroups();
    for (size_t i = 0; i < groups.size(); ++i) {
        COCTRLPComboBox::EntryValues values;
        values.firstText = GetSpeciesGroupNameOrHuman(groups[i]);
        values.secondText = groups[i]->code;
        // Offset by one for the blank entry: the first group gets 1, which is also its position in
        // the list.
        values.userValue0 = static_cast<DWORD>(i + 1);
        m_defaultSpecies.AddDualSingleLineEntryEx(values);
    }
    const CString stored = theConfiguration.m_species;
    // Clears the selection first, so a stored code that no longer matches an entry does not leave
    // an unrelated species selected.
    m_defaultSpecies.SetCurSel(-1);
    if (stored.IsEmpty())
        m_defaultSpecies.SetCurSel(0);
    else
        m_defaultSpecies.SelectBySecondText(-1, stored);
}

void CPrefPageInterface_AnatomyAndDiscipline::FillLimitedSpeciesList()
{
    while (m_limitedSpecies.GetItemCount() > 0)
        m_limitedSpecies.DeleteItem(0);
    const auto groups = SpeciesGroups();
    const CStringArray& limit = theConfiguration.m_limitedSpeciesCodes;
    // Sorted by meaning, as the list shows them.
    std::vector<size_t> order(groups.size());
    // Sorts positions instead of the groups themselves, so each row can keep its group's original
    // index. With "Feline" at 0 and "Canine" at 1 the order becomes 1, 0, and the first row shows
    // "Canine" with item data 1.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return CString(groups[a]->description).CompareNoCase(groups[b]->description) < 0; });
    for (size_t i : order) {
        const int row = m_limitedSpecies.InsertItem(m_limitedSpecies.GetItemCount(), groups[i]->description);
        m_limitedSpecies.SetItemText(row, 1, groups[i]->code);
        m_limitedSpecies.SetItemData(row, i);
        // An empty stored list means no limit and ticks every row. Saving with no row ticked
        // stores such an empty list, so the next fill shows them all ticked.
        m_limitedSpecies.SetCheck(row, limit.GetSize() == 0 || HoldsCode(limit, groups[i]->code));
    }
    OSPListAutoSizeColumns(&m_limitedSpecies, 50, 0);
}

// Reads the combo box rather than the configuration, so the answer follows a choice that has not
// been saved yet. No selection counts as human; otherwise only the values 0 and 1 do.
BOOL CPrefPageInterface_AnatomyAndDiscipline::IsHumanDisciplineSelected() const
{
    if (m_discipline.GetCurSel() < 0)
        return TRUE;
    const long value = m_discipline.GetSelectedValue(static_cast<long>(kDefaultDiscipline));
    return value == 0 || value == 1;
}

void CPrefPageInterface_AnatomyAndDiscipline::NotifyToothControlPage()
{
    // Nothing happens without the tooth control page.
    RefreshPage(kToothControlPage);
}

BOOL CPrefPageInterface_AnatomyAndDiscipline::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A changed discipline is fully handled here and is not passed on to the base class.
    if (LOWORD(wParam) == IDC_DISCIPLINE && HIWORD(wParam) == CBN_SELCHANGE) {
        NotifyToothControlPage();
        return TRUE;
    }
    return CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
}

// Stores in this order: check boxes, discipline and default species, then the limited species. The
// two checks in between and at the end return FALSE after a warning, without undoing what was
// stored before them.
BOOL CPrefPageInterface_AnatomyAndDiscipline::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    CPreferenceCheckBoxPage::SaveOptions();
    // No selection stores kDefaultDiscipline, the same value that GetSelectedValue receives as its
    // fallback.
    const int discipline = m_discipline.GetCurSel() < 0
                               ? static_cast<int>(kDefaultDiscipline)
                               : static_cast<int>(m_discipline.GetSelectedValue(static_cast<long>(kDefaultDiscipline)));
    const int choice = m_defaultSpecies.GetCurSel();
    CString species;
    // The empty first entry, or no choice, is no default species.
    if (choice > 0)
        if (const COCTRLPComboBoxEntryBase* entry = m_defaultSpecies.GetEntry(choice))
            species = entry->GetSecondText();
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_discipline = discipline;
        fields.m_species = species;
    });
    // Returning here skips the limited species, so the list stored earlier stays in force until at
    // least one breed code box is ticked.
    if (!GetCheckBox(IDC_DICOM_BREEDS)->GetCheck() && !GetCheckBox(IDC_EXTENDED_BREEDS)->GetCheck()) {
        OSPMessageBoxWarning(OSPTranslate("Include Breed Codes"), "%s",
                             OSPTranslate("You need to include at least one of the breed codes.  Both the DICOM and "
                                          "Extended Breed Codes are currently disabled.")
                                 .GetString());
        return FALSE;
    }
    CStringArray limit;
    // Column 1 holds the code, so the stored limit does not depend on the sorting or the wording
    // of the names.
    for (int row = 0; row < m_limitedSpecies.GetItemCount(); ++row)
        if (m_limitedSpecies.GetCheck(row))
            limit.Add(m_limitedSpecies.GetItemText(row, 1));
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_limitedSpeciesCodes.Copy(limit); });
    // There is a conflict only when both sides say something. With no default species, or with no
    // row ticked and hence no limit, the check passes; a default "A" with only "B" ticked is
    // refused.
    if (!species.IsEmpty() && limit.GetSize() > 0 && !HoldsCode(limit, species)) {
        OSPMessageBoxWarning(OSPTranslate("Default Species Conflict"), "%s",
                             OSPTranslate("You selected a default species that you did not enable in the limited "
                                          "species list.  Please make a correction before continuing.")
                                 .GetString());
        return FALSE;
    }
    return TRUE;
}

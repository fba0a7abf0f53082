// The field pages that choose listed or coded values: the referring doctor
// from the doctors list, the responsible person with a DICOM role, the
// military branch of service, the species and breed of a veterinary patient,
// and a selection of teeth.
#pragma once

#include <vector>

#include "controls/bitmap_button.h"
#include "controls/color_static.h"
#include "controls/cue_edit.h"
#include "controls/object_combo_box.h"
#include "pages/field_page_base.h"
#include "platform/ui/combo_box.h"
#include "utility/teeth_selection.h"

// Five pages of search criteria for a scrolling field list, each filled, enabled, cleared and read
// through the calls of CFieldPage_BASE plus its own Read methods. Each IDD equals an entry of
// FieldPageTemplate, the id by which FieldListFindPage is asked for a page, so the two must change
// together. Four pages hold their values in their combo boxes and edit fields; the teeth page
// holds its choice in a member and depends on the species page of the same list. Deactivate is
// empty in all five, as none has an input timer or pop-up position to look after.
struct DicomCodeEntry;

// Two combo boxes stand behind one value: callers get a single string from ReadDoctor and need not
// know which combo it came from.
class CFieldPage_ReferringDoctor : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26030;
    // Control ids are unique only within one page: 1522 is also the branch of service combo, 1662
    // the teeth button, and 1052 a caption on three pages. Look a control up on its own page, not
    // across the list.
    static constexpr UINT IDC_EDITABLE = 1522;
    static constexpr UINT IDC_LIST = 1524;
    static constexpr UINT IDC_BUTTON = 1662;
    static constexpr UINT IDC_CAPTION = 1052;

    explicit CFieldPage_ReferringDoctor(CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL Refresh() override;
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override;

    CString ReadDoctor();
    CComboBox& GetEditableCombo() { return m_editable; }
    CComboBox& GetListCombo() { return m_list; }
    COCTRLPBitmapButton& GetButton() { return m_button; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    COCTRLPColorStatic m_caption;
    COCTRLPBitmapButton m_button;
    CComboBox m_editable, m_list;
};

// There is no OnCommand override here: name and role are read from their controls when asked for,
// not tracked as they change.
class CFieldPage_ResponsiblePerson : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26074;
    static constexpr UINT IDC_NAME = 1532;
    static constexpr UINT IDC_ROLE = 1739;
    static constexpr UINT IDC_NAME_CAPTION = 1531;
    static constexpr UINT IDC_ROLE_CAPTION = 1738;

    explicit CFieldPage_ResponsiblePerson(CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL Refresh() override;
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override;

    // In person-name form (family^given^middle^rest).
    CString ReadName();
    CString ReadRole();
    COCTRLPEdit& GetNameEdit() { return m_name; }
    CComboBox& GetRoleCombo() { return m_role; }

protected:
    void CreateControls() override;

private:
    void FillRoles();

    COCTRLPEdit m_name;
    CComboBox m_role;
    COCTRLPColorStatic m_nameCaption, m_roleCaption;
};

// Whether a list has this page is a setting; FieldListSnapshot records it as branchOfService, so
// switching it counts as a change that rebuilds the list.
class CFieldPage_BranchOfService : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26045;
    static constexpr UINT IDC_COMBO = 1522;
    static constexpr UINT IDC_CAPTION = 1052;

    explicit CFieldPage_BranchOfService(CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL Refresh() override;
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override;

    CString ReadBranch();
    CComboBox& GetCombo() { return m_combo; }

protected:
    void CreateControls() override;

private:
    CComboBox m_combo;
    COCTRLPColorStatic m_caption;
};

class CFieldPage_SpeciesBreed : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26026;
    static constexpr UINT IDC_SPECIES = 1660;
    static constexpr UINT IDC_BREED = 1657;
    static constexpr UINT IDC_SPECIES_CAPTION = 1658;
    static constexpr UINT IDC_BREED_CAPTION = 1659;

    // selectDefaultSpecies: the worklist's page starts at the configured
    // default species; the query's does not.
    CFieldPage_SpeciesBreed(CWnd* parent, BOOL selectDefaultSpecies);

    BOOL OnInitDialog() override;
    BOOL Refresh() override;
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override;

    // Sets what ReadSpecies and ReadBreed answer. FieldListSetSpeciesAndBreed reaches it only when
    // the list has this page.
    void SetSpeciesAndBreed(const char* species, const char* breed);
    CString ReadSpecies();
    CString ReadBreed();
    COCTRLPComboBox& GetSpeciesCombo() { return m_species; }
    COCTRLPComboBox& GetBreedCombo() { return m_breed; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillSpecies();
    void FillBreeds();
    // Static, so it depends on the combo passed in and no page state; one lookup can serve both
    // species and breed.
    static CString SelectedCode(COCTRLPComboBox& combo);

    // Has no initialiser here, so the constructor must set it.
    BOOL m_selectDefaultSpecies;
    COCTRLPComboBox m_species, m_breed;
    COCTRLPColorStatic m_speciesCaption, m_breedCaption;
    // The other pages here keep no such flag. It starts TRUE, so the page counts as enabled before
    // the first EnableFields call.
    BOOL m_enabled = TRUE;
};

class CFieldPage_Teeth : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26042;
    static constexpr UINT IDC_TEXT = 13120;
    static constexpr UINT IDC_BUTTON = 1662;
    static constexpr UINT IDC_CAPTION = 1052;

    explicit CFieldPage_Teeth(CWnd* parent);

    BOOL OnInitDialog() override;
    // There is no choice list to reload, and m_selection stays as it is across a refresh.
    BOOL Refresh() override { return TRUE; }
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override;

    // The selection with the species of the list's species page.
    tagOSPTeethSelection ReadTeeth();
    COCTRLPColorStatic& GetText() { return m_text; }
    COCTRLPBitmapButton& GetButton() { return m_button; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // A number, unlike the string ReadSpecies gives. It belongs to another page, which the list
    // may not hold.
    UINT CurrentSpecies();
    void ShowSelection();
    void OnChoose();

    COCTRLPColorStatic m_caption, m_text;
    COCTRLPBitmapButton m_button;
    // The value itself; m_text only displays it, so a change shows only after ShowSelection. The
    // braces give it a defined start for a read before any teeth are chosen.
    tagOSPTeethSelection m_selection{};
};

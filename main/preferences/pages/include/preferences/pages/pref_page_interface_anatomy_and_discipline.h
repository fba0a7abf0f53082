// CPrefPageInterface_AnatomyAndDiscipline: "Anatomy And Discipline
// Options": the imaging discipline and, for veterinary work, the default
// species, the species offered and the breed code sets. Every setting is
// shared. The tooth control page follows the discipline chosen here before
// OK.
#pragma once

#include "controls/color_static.h"
#include "controls/object_combo_box.h"
#include "platform/ui/list_ctrl.h"
#include "preferences/check_box_page.h"

class CPrefPageInterface_AnatomyAndDiscipline : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 26023;
    static constexpr UINT IDC_DISCIPLINE = 1656;
    static constexpr UINT IDC_DEFAULT_SPECIES = 1660;
    static constexpr UINT IDC_LIMITED_SPECIES = 1711;
    static constexpr UINT IDC_REQUIRE_SPECIES = 1658;
    static constexpr UINT IDC_DICOM_BREEDS = 1659;
    static constexpr UINT IDC_EXTENDED_BREEDS = 1661;
    static constexpr int kToothControlPage = 1579;
    static constexpr DWORD kSeparatorValue = 5;
    static constexpr DWORD kDefaultDiscipline = 1;

    CPrefPageInterface_AnatomyAndDiscipline();
    ~CPrefPageInterface_AnatomyAndDiscipline() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // No choice, Human General or Human Dental.
    BOOL IsHumanDisciplineSelected() const;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 132; }
    void FillDefaultSpeciesList();
    void FillLimitedSpeciesList();
    void NotifyToothControlPage();

private:
    COCTRLPColorStatic m_disciplineLabel, m_speciesLabel;
    COCTRLPComboBox m_discipline;
    COCTRLPComboBox m_defaultSpecies;
    CListCtrl m_limitedSpecies;
};

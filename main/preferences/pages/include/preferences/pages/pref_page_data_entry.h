// CPrefPageDataEntry: "Data Entry": upper-case names, ID punctuation, the
// worklist and query ID rules and the scanned accession query (all shared).
// A rule record edited in its dialog is stored at once, not on OK.
#pragma once

#include "controls/color_static.h"
#include "platform/ui/button.h"
#include "preferences/check_box_page.h"
#include "utility/string_requirements.h"

class CPrefPageDataEntry : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 13069;
    static constexpr UINT IDC_UPPER_CASE_NAMES = 1317;
    static constexpr UINT IDC_STRIP_ID_PUNCTUATION = 1318;
    static constexpr UINT IDC_RESTRICT_WORKLIST_IDS = 1319;
    static constexpr UINT IDC_WORKLIST_RULES = 1320;
    static constexpr UINT IDC_EDIT_WORKLIST_RULES = 1322;
    static constexpr UINT IDC_RESTRICT_QUERY_IDS = 1321;
    static constexpr UINT IDC_QUERY_RULES = 1323;
    static constexpr UINT IDC_EDIT_QUERY_RULES = 1324;
    static constexpr UINT IDC_AUTO_QUERY_ACCESSION = 1325;

    CPrefPageDataEntry();
    ~CPrefPageDataEntry() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 76; }
    void UpdateEnabling();
    // Edits the record of that member in the rules dialog; not cancelled,
    // the record is stored at once and the label shows its description.
    void EditRules(tagOSPStringRequirements CProgramConfigurationFields::*member, COCTRLPColorStatic& label);

private:
    COCTRLPColorStatic m_worklistRules;
    COCTRLPColorStatic m_queryRules;
    CButton m_editWorklistRules;
    CButton m_editQueryRules;
};

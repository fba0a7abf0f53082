// CPrefPageDataEntry_AutoMatch: "Auto Match": after how many typed
// characters the auto-match pop-up opens, the arrow keys (this computer),
// the pop-ups of the query and worklist screens (shared) and the two list
// editors, which change their lists themselves.
#pragma once

#include "controls/button_with_help.h"
#include "platform/ui/combo_box.h"
#include "preferences/check_box_page.h"

class CPrefPageDataEntry_AutoMatch : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 13095;
    static constexpr UINT IDC_CHARACTERS = 1553;
    static constexpr UINT IDC_ARROW_KEYS = 119;
    static constexpr UINT IDC_QUERY_IDS = 1298;
    static constexpr UINT IDC_QUERY_LAST_NAMES = 1301;
    static constexpr UINT IDC_QUERY_FIRST_NAMES = 1303;
    static constexpr UINT IDC_QUERY_AFTER_SELECTION = 1302;
    static constexpr UINT IDC_WORKLIST_IDS = 1299;
    static constexpr UINT IDC_WORKLIST_LAST_NAMES = 1304;
    static constexpr UINT IDC_WORKLIST_FIRST_NAMES = 1306;
    static constexpr UINT IDC_WORKLIST_AFTER_SELECTION = 1305;
    static constexpr UINT IDC_MANAGE_AUTO_MATCH = 1537;
    static constexpr UINT IDC_MANAGE_MRU = 1538;
    // The pop-up opens after 2 to 12 characters; item index = count - 2.
    static constexpr int kFewestCharacters = 2;
    static constexpr int kMostCharacters = 12;

    CPrefPageDataEntry_AutoMatch();
    ~CPrefPageDataEntry_AutoMatch() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 64; }

private:
    CComboBox m_characters;
    COCTRLPButtonWithHelp m_manageAutoMatch;
    COCTRLPButtonWithHelp m_manageMru;
};

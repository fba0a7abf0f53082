// CPrefPageDatabase_Wildcarding: "Database Searching": the wildcard support
// of local searches (shared), fast searching (this computer) and searching
// the Other Patient IDs (shared).
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"

// Declares a dialog page whose combo box and two check boxes, with their labels, are held by value
// and so live as long as the page. It has no command handler of its own, unlike the pages that
// react to clicks while open.
class CPrefPageDatabase_Wildcarding : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13093;
    static constexpr UINT IDC_WILDCARD_LABEL = 1461;
    static constexpr UINT IDC_WILDCARD = 1463;
    static constexpr UINT IDC_FAST_SEARCHING = 1291;
    static constexpr UINT IDC_FAST_SEARCHING_NOTE = 1295;
    // This number lies among the IDD values of other pages but does not clash with them, since
    // Windows looks up templates and child controls separately.
    static constexpr UINT IDC_OTHER_IDS = 13099;
    static constexpr UINT IDC_OTHER_IDS_NOTE = 1296;

    CPrefPageDatabase_Wildcarding();
    ~CPrefPageDatabase_Wildcarding() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

protected:
    void CreateControls() override;

private:
    COCTRLPColorStatic m_wildcardLabel;
    CComboBox m_wildcard;
    COCTRLPCheckBox m_fastSearching;
    COCTRLPColorStatic m_fastSearchingNote;
    COCTRLPCheckBox m_otherIds;
    COCTRLPColorStatic m_otherIdsNote;
};

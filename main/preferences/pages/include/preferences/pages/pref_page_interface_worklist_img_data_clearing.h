// CPrefPageInterface_WorklistImgDataClearing: "Worklist And Image Query Data
// Clearing Interface Options": which criteria and results the worklist and
// query screens clear by themselves.
#pragma once

#include "preferences/check_box_page.h"

class CPrefPageInterface_WorklistImgDataClearing : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 13128;
    static constexpr UINT IDC_CLEAR_RESULTS = 1486;
    static constexpr UINT IDC_CLEAR_QUERY_CRITERIA = 1592;
    static constexpr UINT IDC_CLEAR_WORKLIST_CRITERIA = 1593;

    CPrefPageInterface_WorklistImgDataClearing();
};

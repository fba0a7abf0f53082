// CPrefPageInterface_ServerSelections: who may change the query and worklist
// server and database selections, and which server lists every workstation
// shares. Its title is not translated.
#pragma once

#include "preferences/check_box_page.h"

class CPrefPageInterface_ServerSelections : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 13126;
    static constexpr UINT IDC_ALLOW_CHANGES = 1469;
    static constexpr UINT IDC_GLOBAL_QUERY = 1471;
    static constexpr UINT IDC_GLOBAL_WORKLIST = 1472;
    static constexpr UINT IDC_GLOBAL_STORAGE = 1476;

    CPrefPageInterface_ServerSelections();
    void InitHeader(COCTRLPInformationBox* box) override;
};

// CPrefPageWorklist_Misc: "Worklist Miscellaneous Options": the automatic wildcards of the
// worklist's patient name and ID searches.
#pragma once

#include "preferences/wildcard_page.h"

class CPrefPageWorklist_Misc : public CPreferenceWildcardPage {
public:
    static constexpr UINT IDD = 13101;

    CPrefPageWorklist_Misc() : CPreferenceWildcardPage(IDD, "CPrefPageWorklist_Misc", "Worklist Miscellaneous Options", 0x10) {}
};

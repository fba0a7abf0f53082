// CPrefPageQuery_Misc: "Query Miscellaneous Options": the automatic wildcards of the
// image query's patient name and ID searches.
#pragma once

#include "preferences/wildcard_page.h"

class CPrefPageQuery_Misc : public CPreferenceWildcardPage {
public:
    static constexpr UINT IDD = 13103;

    CPrefPageQuery_Misc() : CPreferenceWildcardPage(IDD, "CPrefPageQuery_Misc", "Query Miscellaneous Options", 0x1) {}
};

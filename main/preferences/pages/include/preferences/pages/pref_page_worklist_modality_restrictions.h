// CPrefPageWorklist_ModalityRestrictions: "Worklist Modality Restrictions":
// which modalities the worklist offers.
#pragma once

#include "preferences/modality_restriction_page.h"

class CPrefPageWorklist_ModalityRestrictions : public CPreferenceModalityRestrictionPage {
public:
    static constexpr UINT IDD = 13100;

    CPrefPageWorklist_ModalityRestrictions();
};

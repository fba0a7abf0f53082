// CPrefPageDatabase: "Image Retrieval Preference*": where retrieved images
// are taken from, and whether they are kept locally and added to the
// ToStore database (all shared).
#pragma once

#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"

class CPrefPageDatabase : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 131;
    static constexpr UINT IDC_SOURCE = 1305;
    static constexpr UINT IDC_KEEP_LOCALLY = 1497;
    static constexpr UINT IDC_ADD_TO_STORE = 1498;

    CPrefPageDatabase();
    ~CPrefPageDatabase() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

protected:
    void CreateControls() override;

private:
    CComboBox m_source;
    COCTRLPCheckBox m_keepLocally;
    COCTRLPCheckBox m_addToStore;
};

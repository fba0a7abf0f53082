// CPrefPageInterface_WorklistImgQuery: "Worklist And Image Query Interface
// Options": messages, extra buttons and options of the worklist and image
// query screens, and the scope of the recently-used patient list.
#pragma once

#include "controls/color_static.h"
#include "platform/ui/combo_box.h"
#include "preferences/check_box_page.h"

class CPrefPageInterface_WorklistImgQuery : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 13123;
    static constexpr UINT IDC_QUERY_WARNINGS = 1477;
    static constexpr UINT IDC_QUERY_FOR_ORDERS = 1479;
    static constexpr UINT IDC_CAPTURE_MESSAGES = 123;
    static constexpr UINT IDC_STORAGE_TRANSFER = 126;
    static constexpr UINT IDC_ADVANCED_ID_QUERY = 128;
    static constexpr UINT IDC_MRU_SCOPE = 1694;

    CPrefPageInterface_WorklistImgQuery();
    ~CPrefPageInterface_WorklistImgQuery() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 20; }

private:
    COCTRLPColorStatic m_scopeLabel;
    CComboBox m_scope;
};

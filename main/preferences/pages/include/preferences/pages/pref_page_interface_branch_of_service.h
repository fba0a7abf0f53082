// CPrefPageInterface_BranchOfService: "Branch Of Service Options": whether
// the capture screens ask for a military branch of service, which branch
// list they offer and its default. Every setting is shared.
#pragma once

#include "controls/color_static.h"
#include "platform/ui/combo_box.h"
#include "preferences/check_box_page.h"

class CPrefPageInterface_BranchOfService : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 26044;
    static constexpr UINT IDC_ENABLE = 1681;
    static constexpr UINT IDC_INTERNATIONAL = 1682;
    static constexpr UINT IDC_DETAILED = 1683;
    static constexpr UINT IDC_REQUIRED = 1684;
    static constexpr UINT IDC_DEFAULT_LABEL = 1685;
    static constexpr UINT IDC_DEFAULT = 1686;

    CPrefPageInterface_BranchOfService();
    ~CPrefPageInterface_BranchOfService() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 20; }
    void OnEnableClicked();
    void FillDefaultBranchList();

private:
    COCTRLPColorStatic m_defaultLabel;
    CComboBox m_default;
};

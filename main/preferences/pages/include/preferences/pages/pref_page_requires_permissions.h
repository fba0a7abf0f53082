// CPrefPageRequiresPermissions: "Options That Require Permissions": one
// checked row per guarded operation; a ticked row makes the operation ask
// for its permission, an unticked one lets everybody do it. All shared.
// The built-in "admin" account holds only the permissions given to it, so
// it is refused such an operation as any other account is; the operator
// ticking a row is told which of the program's accounts lack the permission
// when the administrator is one of them.
#pragma once

#include <cstdint>

#include "configuration/configuration_fields.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/list_ctrl.h"

class CPrefPageRequiresPermissions : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13121;
    static constexpr UINT IDC_OPTIONS = 1049;
    using Setting = int32_t CProgramConfigurationFields::*;

    CPrefPageRequiresPermissions();
    ~CPrefPageRequiresPermissions() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

    // The tick of the row of that setting while the page is open (unsaved),
    // else the stored value.
    BOOL GetOptionState(Setting setting) const;

protected:
    void CreateControls() override;

private:
    void OnOptionChanged(NMHDR* header);
    void TellWhoLacksThePermission(size_t operation);

    CListCtrl m_options;
    bool m_filled = false;
};

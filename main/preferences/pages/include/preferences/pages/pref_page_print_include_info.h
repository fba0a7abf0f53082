// CPrefPagePrint_IncludeInfo: "Printed Information": which patient, study
// and image fields a printout shows, one ticked row per field.
#pragma once

#include "controls/scrollable_options_dialog.h"
#include "platform/ui/list_ctrl.h"

class CPrefPagePrint_IncludeInfo : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13109;
    static constexpr UINT IDC_FIELDS = 1175;

    CPrefPagePrint_IncludeInfo();
    ~CPrefPagePrint_IncludeInfo() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    void CreateControls() override;

private:
    CListCtrl m_fields;
};

// CPrefPageInterface_DisplayedFiles: "Displayed Data Entry Fields": which
// data entry fields the worklist and the image query screens show, one check
// list each. Fields a list does not offer are dropped from its mask on save.
#pragma once

#include <cstdint>

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/list_ctrl.h"

class CPrefPageInterface_DisplayedFiles : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26036;
    static constexpr UINT IDC_WORKLIST_LABEL = 1063;
    static constexpr UINT IDC_WORKLIST_FIELDS = 1663;
    static constexpr UINT IDC_QUERY_LABEL = 1064;
    static constexpr UINT IDC_QUERY_FIELDS = 1068;

    CPrefPageInterface_DisplayedFiles();
    ~CPrefPageInterface_DisplayedFiles() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

protected:
    void CreateControls() override;
    void FillFieldList(CListCtrl& list, BOOL worklist, int64_t mask);

private:
    COCTRLPColorStatic m_worklistLabel, m_queryLabel;
    CListCtrl m_worklistFields, m_queryFields;
};

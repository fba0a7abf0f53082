// CPrefPageWorklist: "Worklist Mandatory Data Fields": which worklist fields
// must be filled in when a worklist server is queried and when worklist data
// is entered by hand, one check list each.
#pragma once

#include <cstdint>

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/list_ctrl.h"

class CPrefPageWorklist : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 133;
    static constexpr UINT IDC_QUERY_LABEL = 1080;
    static constexpr UINT IDC_QUERY_FIELDS = 1068;
    static constexpr UINT IDC_QUERY_NOTE = 1064;
    static constexpr UINT IDC_MANUAL_LABEL = 1083;
    static constexpr UINT IDC_MANUAL_FIELDS = 1070;
    static constexpr UINT IDC_MANUAL_NOTE = 1066;

    CPrefPageWorklist();
    ~CPrefPageWorklist() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

protected:
    void CreateControls() override;
    void FillFieldList(CListCtrl& list, int64_t mask);

private:
    COCTRLPColorStatic m_queryLabel, m_queryNote, m_manualLabel, m_manualNote;
    CListCtrl m_queryFields, m_manualFields;
};

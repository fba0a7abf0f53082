// CPrefPage_ToothControl: "Tooth Control Preferences": the numbering the
// tooth charts start with, for permanent teeth (for veterinary work also the
// animal family of the chart) and for deciduous teeth. A choice goes into
// the program's current teeth selection at once, whatever OK or Cancel; the
// page stores nothing in the configuration.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/list_box.h"

class CPrefPage_ToothControl : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 1579;
    static constexpr UINT IDC_ADULT = 1049;
    static constexpr UINT IDC_DECIDUOUS = 1295;
    static constexpr UINT IDC_ADULT_LABEL = 2012;
    static constexpr UINT IDC_DECIDUOUS_LABEL = 2013;
    static constexpr int kAnatomyPage = 26023;

    CPrefPage_ToothControl();
    ~CPrefPage_ToothControl() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The discipline page changed its choice: both lists are rebuilt.
    BOOL Refresh() override;

    void FillAdultList();
    void FillDeciduousList();

protected:
    void CreateControls() override;

private:
    void ApplyAdult();
    void ApplyDeciduous();

    COCTRLPColorStatic m_adultLabel, m_deciduousLabel;
    CListBox m_adult, m_deciduous;
};

// "Time/Date Properties": the nine format options of a time and date label,
// each click rewriting a sample of the label's moment.
#pragma once

#include "annotations/label_time_date.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

class CLableTimeDateDlg : public CDialog {
public:
    enum : UINT {
        kFormatGroup = 1448,
        kTimeAndDate = 1450,
        kDateOnly = 1451,
        kTimeOnly = 1452,
        kLongDate = 1449,
        kTimeGroup = 1370,
        kHours24 = 1441,
        kZeroPadHour = 1442,
        kSeconds = 1443,
        kDateGroup = 1373,
        kDayFirst = 1444,
        kFullYear = 1445,
        kZeroPadDate = 1446,
        kWeekday = 1447,
        kSampleLabel = 1439,
        kSample = 1453,
    };

    explicit CLableTimeDateDlg(CWnd* parent = nullptr);

    // The moment and the options; the options change with every click.
    LabelTimeDateRecord options{};

    BOOL OnInitDialog() override;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowSample();

    CButton m_formatGroup, m_timeAndDate, m_dateOnly, m_timeOnly, m_longDate;
    CButton m_timeGroup, m_hours24, m_zeroPadHour, m_seconds;
    CButton m_dateGroup, m_dayFirst, m_fullYear, m_zeroPadDate, m_weekday;
    CStatic m_sampleLabel;
    CEdit m_sample;
    CButton m_ok, m_cancel;
};

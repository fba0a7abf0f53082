// CSelectDateDlg: one date picked from a month calendar; a second click on
// the same day within the double-click time picks it at once.
#pragma once

#include "platform/ole_date_time.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/month_cal_ctrl.h"
#include "utility/stopwatch.h"

class CSelectDateDlg : public CDialog {
public:
    static constexpr UINT IDD = 313;
    static constexpr UINT IDC_CALENDAR = 1704;

    // The date starts as now; the position (0, 0) keeps the dialog's own place.
    explicit CSelectDateDlg(CWnd* parent = nullptr, COSPStopwatch::TickSource ticks = OSPGetTickMilliseconds);

    BOOL OnInitDialog() override;
    void OnOK() override;

    COleDateTime m_date;
    CPoint m_position{0, 0};

    CMonthCalCtrl& GetCalendar() { return m_calendar; }
    CButton& GetOkButton() { return m_ok; }

protected:
    void CreateControls() override;

private:
    void OnSelect();

    CMonthCalCtrl m_calendar;
    CButton m_ok, m_cancel;
    COleDateTime m_lastClicked;
    COSPStopwatch m_stopwatch;
};

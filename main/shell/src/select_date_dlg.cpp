/*
 * Lets the user pick a date from a calendar. m_date supplies the day shown at first and receives
 * the choice; it changes only when the dialog is accepted. Two quick clicks on the same day count
 * as OK, which OnSelect works out from the last clicked day and a stopwatch.
 */
#include "shell/select_date_dlg.h"

#include <QGuiApplication>
#include <QStyleHints>

#include "utility_ui/window_placement.h"
#include "utility_ui/window_translation.h"

CSelectDateDlg::CSelectDateDlg(CWnd* parent, COSPStopwatch::TickSource ticks)
    : CDialog(IDD, parent), m_date(COleDateTime::GetCurrentTime()), m_stopwatch(ticks)
{
    SetTemplateCaption("Select Date");
    m_lastClicked.SetStatus(COleDateTime::null);
}

void CSelectDateDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    m_calendar.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 300, 200), this, IDC_CALENDAR);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_calendar, 0, 0);
    layout.SetRowStretch(0, 1);
    layout.AddButtonRow(1, {&m_ok, &m_cancel});
    MapNotify(MCN_SELECT, IDC_CALENDAR, [this](NMHDR*, LRESULT*) { OnSelect(); });
}

BOOL CSelectDateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    // If the calendar refuses the given date, today is shown instead.
    if (!m_calendar.SetCurSel(m_date))
        m_calendar.SetCurSel(COleDateTime::GetCurrentTime());
    m_calendar.SetColor(MCSC_BACKGROUND, RGB(0, 0, 0));
    if (m_position.x != 0 || m_position.y != 0)
        OSPMoveWindowOnScreen(GetSafeHwnd(), m_position.x, m_position.y);
    return TRUE;
}

// The first click, a click on another day or a late click starts a new measurement. With a limit
// of 400 ms, clicks on one day at 0 and 300 ms accept it; at 0 and 500 ms, the second becomes a
// new first click.
void CSelectDateDlg::OnSelect()
{
    COleDateTime clicked;
    if (!m_calendar.GetCurSel(clicked))
        return;
    m_stopwatch.Update();
    const int limit = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const bool sameDay = m_lastClicked.GetStatus() == COleDateTime::valid && clicked == m_lastClicked;
    if (!sameDay || m_stopwatch.GetElapsed() > limit) {
        m_stopwatch.Restart();
        m_lastClicked = clicked;
        return;
    }
    OnOK();
}

void CSelectDateDlg::OnOK()
{
    COleDateTime selected;
    if (!m_calendar.GetCurSel(selected)) {
        EndDialog(IDCANCEL);
        return;
    }
    m_date = selected;
    EndDialog(IDOK);
}

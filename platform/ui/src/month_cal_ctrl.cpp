/*
 * Puts a QCalendarWidget behind the month calendar control's interface. Create makes the widget
 * and turns its clicks into MCN_SELECT for the parent; the other methods find it again through
 * Calendar and, apart from the stored colours, do nothing without it.
 */
#include "platform/ui/month_cal_ctrl.h"

#include <QCalendarWidget>
#include <QDate>
#include <QPalette>

#include "control_support.h"

namespace {

// Null when there is no widget or it is of another class, so callers must check.
QCalendarWidget* Calendar(const CWnd* w) { return qobject_cast<QCalendarWidget*>(w->GetWidget()); }

// COLORREF keeps red in the low byte: 0x000000FF becomes QColor(255, 0, 0).
QColor ToColour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

BOOL CMonthCalCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* calendar = new QCalendarWidget;
    // SetCurSel refuses days outside this range.
    calendar->setDateRange(QDate(1752, 1, 1), QDate(9999, 12, 31));
    calendar->setGridVisible(false);
    if (!CreateOverWidget(calendar, style, rect, parent, id, "SysMonthCal32"))
        return FALSE;
    // clicked, not selectionChanged: a second click on the selected day
    // must reach the owner too.
    QObject::connect(calendar, &QCalendarWidget::clicked, internals(), [this] {
        NMHDR header{};
        qm::platform::ui::detail::NotifyParent(this, &header, MCN_SELECT);
    });
    return TRUE;
}

BOOL CMonthCalCtrl::SetCurSel(const COleDateTime& date)
{
    QCalendarWidget* calendar = Calendar(this);
    if (!calendar || date.GetStatus() != COleDateTime::valid)
        return FALSE;
    const QDate day(date.GetYear(), date.GetMonth(), date.GetDay());
    if (!day.isValid() || day < calendar->minimumDate() || day > calendar->maximumDate())
        return FALSE;
    // A selection made by code must not be signalled as if the user had made it. The earlier
    // blocking state is put back, so a caller's own block survives.
    const bool blocked = calendar->blockSignals(true);
    calendar->setSelectedDate(day);
    calendar->blockSignals(blocked);
    return TRUE;
}

BOOL CMonthCalCtrl::GetCurSel(COleDateTime& date) const
{
    QCalendarWidget* calendar = Calendar(this);
    if (!calendar)
        return FALSE;
    const QDate day = calendar->selectedDate();
    if (!day.isValid())
        return FALSE;
    date.SetDate(day.year(), day.month(), day.day());
    return TRUE;
}

COLORREF CMonthCalCtrl::SetColor(int part, COLORREF colour)
{
    // m_colours is indexed by part, so just 0 and 1 may pass; -1 or 2 gives CLR_INVALID.
    if (part < 0 || part > 1)
        return CLR_INVALID;
    const COLORREF previous = m_colours[part];
    m_colours[part] = colour;
    if (QCalendarWidget* calendar = Calendar(this)) {
        // This is a copy, so the change shows only after setPalette; roles not set here keep their
        // colours.
        QPalette palette = calendar->palette();
        if (part == MCSC_BACKGROUND) {
            palette.setColor(QPalette::Window, ToColour(colour));
            palette.setColor(QPalette::Base, ToColour(colour));
        } else {
            palette.setColor(QPalette::WindowText, ToColour(colour));
            palette.setColor(QPalette::Text, ToColour(colour));
        }
        calendar->setPalette(palette);
    }
    return previous;
}

COLORREF CMonthCalCtrl::GetColor(int part) const { return part >= 0 && part <= 1 ? m_colours[part] : CLR_INVALID; }

#include "platform/ui/date_time_ctrl.h"

#include <QDate>
#include <QDateEdit>
#include <QTimeEdit>

#include "control_support.h"

namespace {

QDateTimeEdit* Editor(const CWnd* w)
{
    return qobject_cast<QDateTimeEdit*>(w->GetWidget());
}

}  // namespace

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // DTS_UPDOWN: spin arrows instead of the calendar, over a QDateTimeEdit
    // that keeps the time of day too (its display format is the owner's).
    QDateTimeEdit* editor = nullptr;
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
        editor = new QTimeEdit(QTime(0, 0));
        editor->setDisplayFormat("HH:mm:ss");
    } else if (style & DTS_UPDOWN) {
        editor = new QDateTimeEdit(QDateTime(QDate::currentDate(), QTime(0, 0)));
    } else {
        editor = new QDateEdit(QDate::currentDate());
        editor->setCalendarPopup(true);
    }
    if (!qobject_cast<QTimeEdit*>(editor))
        editor->setDateRange(QDate(1752, 1, 1), QDate(9999, 12, 31));
    if (!CreateOverWidget(editor, style, rect, parent, id, "SysDateTimePick32"))
        return FALSE;
    QObject::connect(editor, &QDateTimeEdit::dateTimeChanged, internals(), [this, editor] {
        // Only the user's changes are told; SetTime blocks the signal.
        if (editor->signalsBlocked())
            return;
        NMHDR header{};
        qm::platform::ui::detail::NotifyParent(this, &header, DTN_DATETIMECHANGE);
    });
    return TRUE;
}

BOOL CDateTimeCtrl::SetTime(const COleDateTime& time)
{
    QDateTimeEdit* editor = Editor(this);
    if (!editor || time.GetStatus() != COleDateTime::valid)
        return FALSE;
    if (qobject_cast<QTimeEdit*>(editor)) {
        const bool blocked = editor->blockSignals(true);
        editor->setTime(QTime(time.GetHour(), time.GetMinute(), time.GetSecond()));
        editor->blockSignals(blocked);
        return TRUE;
    }
    const QDate date(time.GetYear(), time.GetMonth(), time.GetDay());
    if (!date.isValid() || date < editor->minimumDate() || date > editor->maximumDate())
        return FALSE;
    const bool blocked = editor->blockSignals(true);
    editor->setDate(date);
    editor->blockSignals(blocked);
    return TRUE;
}

DWORD CDateTimeCtrl::GetTime(COleDateTime& time) const
{
    QDateTimeEdit* editor = Editor(this);
    if (!editor)
        return GDT_ERROR;
    if (qobject_cast<QTimeEdit*>(editor)) {
        const QTime clock = editor->time();
        time.SetTime(clock.hour(), clock.minute(), clock.second());
        return GDT_VALID;
    }
    const QDate date = editor->date();
    time.SetDate(date.year(), date.month(), date.day());
    return GDT_VALID;
}

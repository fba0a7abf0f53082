#include "platform/ui/date_time_ctrl.h"

#include <QDate>
#include <QDateEdit>

#include "control_support.h"

namespace {

QDateEdit* Editor(const CWnd* w)
{
    return qobject_cast<QDateEdit*>(w->GetWidget());
}

}  // namespace

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* editor = new QDateEdit(QDate::currentDate());
    editor->setCalendarPopup(true);
    editor->setDateRange(QDate(1752, 1, 1), QDate(9999, 12, 31));
    if (!CreateOverWidget(editor, style, rect, parent, id, "SysDateTimePick32"))
        return FALSE;
    QObject::connect(editor, &QDateEdit::dateChanged, internals(), [this, editor] {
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
    QDateEdit* editor = Editor(this);
    if (!editor || time.GetStatus() != COleDateTime::valid)
        return FALSE;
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
    QDateEdit* editor = Editor(this);
    if (!editor)
        return GDT_ERROR;
    const QDate date = editor->date();
    time.SetDate(date.year(), date.month(), date.day());
    return GDT_VALID;
}

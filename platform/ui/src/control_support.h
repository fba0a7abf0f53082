// Helpers shared by the standard controls (private).
#pragma once

#include <QString>

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"
#include "wnd_internals.h"

class QWidget;

namespace qm::platform::ui::detail {

inline QString ToQt(LPCTSTR text)
{
    return QString::fromUtf8(text ? text : "");
}

inline CString FromQt(const QString& text)
{
    return CString(text.toUtf8().toStdString());
}

// WM_COMMAND with the control's id and the code, to the control's parent.
void NotifyCommand(CWnd* control, UINT code);
// WM_NOTIFY with the record (its header is filled in); the parent's result.
LRESULT NotifyParent(CWnd* control, NMHDR* header, UINT code);
// WM_HSCROLL or WM_VSCROLL with the code and position, to the parent.
void NotifyScroll(CWnd* control, bool vertical, UINT code, int position);

// The text a control shows (button caption, edit contents, ...); false for
// a widget whose text is its window title.
bool WidgetText(QWidget* widget, QString& text);
bool SetWidgetText(QWidget* widget, const QString& text);

// Sorted insertion index for a sorted list (case-insensitive, as Windows sorts).
int SortedIndex(const QStringList& items, const QString& text);
// Case-insensitive search after `after`, wrapping; -1 when not found.
int FindText(const QStringList& items, int after, const QString& text, bool exact);

}  // namespace qm::platform::ui::detail

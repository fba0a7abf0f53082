// Helpers shared by the standard controls (private).
#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <memory>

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

// Copies a text into a caller's buffer of `size` bytes, terminated and cut
// before a UTF-8 character that does not fit; false without a buffer.
inline bool CopyToBuffer(const QString& text, LPSTR buffer, int size)
{
    if (buffer == nullptr || size < 1)
        return false;
    const QByteArray bytes = text.toUtf8();
    int length = std::min<int>(static_cast<int>(bytes.size()), size - 1);
    while (length > 0 && length < bytes.size() && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
        --length;
    std::copy_n(bytes.constData(), length, buffer);
    buffer[length] = '\0';
    return true;
}

// A control across a notification to its parent: the parent's handler may
// destroy the control, or delete it (a dialog deleting itself with its
// member controls). Once Gone() says so, only locals may be used.
class ControlWatch {
public:
    explicit ControlWatch(const CWnd* control)
        : m_alive(control->internals()->alive), m_control(control), m_handle(control->GetSafeHwnd())
    {
    }
    bool Gone() const { return !*m_alive || m_control->GetSafeHwnd() != m_handle; }

private:
    std::shared_ptr<bool> m_alive;
    const CWnd* m_control;
    HWND m_handle;
};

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

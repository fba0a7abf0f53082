/*
 * Holds what the control classes share: messages to the parent, text access for common Qt widgets,
 * and list lookup. The notification functions read the control's id and handle themselves and send
 * nothing without a parent. The text functions try one widget class after another and return false
 * for one they do not know, and the list functions ignore case.
 */
#include "control_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

namespace qm::platform::ui::detail {

void NotifyCommand(CWnd* control, UINT code)
{
    // Windows packs the id in the low word and the code in the high word: id 10 with code 3 gives
    // 0x0003000A.
    if (CWnd* parent = control->GetParent())
        parent->SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(control->GetDlgCtrlID(), code)),
                            reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
}

// Fills in the header, so callers set only their own fields. The parent gets the header's address,
// so a larger record must begin with it, as NMBCDROPDOWN does.
LRESULT NotifyParent(CWnd* control, NMHDR* header, UINT code)
{
    header->hwndFrom = control->GetSafeHwnd();
    header->idFrom = static_cast<UINT_PTR>(control->GetDlgCtrlID());
    header->code = code;
    CWnd* parent = control->GetParent();
    return parent ? parent->SendMessage(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

void NotifyScroll(CWnd* control, bool vertical, UINT code, int position)
{
    if (CWnd* parent = control->GetParent())
        parent->SendMessage(vertical ? WM_VSCROLL : WM_HSCROLL,
                            static_cast<WPARAM>(MAKELONG(code, static_cast<WORD>(position))),
                            reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
}

// The button test covers push buttons, check boxes and radio buttons alike. Plain text edits
// separate lines with a bare line feed, which is widened to the Windows pair here and narrowed
// again in SetWidgetText.
bool WidgetText(QWidget* widget, QString& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
        text = label->text();
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        text = line->text();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        text = plain->toPlainText().replace("\n", "\r\n");
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        text = combo->currentText();
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        text = group->title();
    else
        return false;
    return true;
}

bool SetWidgetText(QWidget* widget, const QString& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        plain->setPlainText(QString(text).replace("\r\n", "\n"));
    else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A combo box without an edit field takes its text from its items, so it keeps what it
        // shows, and the call still returns true.
        if (combo->isEditable())
            combo->setEditText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else
        return false;
    return true;
}

// Stops at the first greater item, so equal ones keep their order: "apple" among "Apple" and
// "pear" goes to index 1.
int SortedIndex(const QStringList& items, const QString& text)
{
    int index = 0;
    while (index < items.size() && QString::compare(items[index], text, Qt::CaseInsensitive) <= 0)
        ++index;
    return index;
}

int FindText(const QStringList& items, int after, const QString& text, bool exact)
{
    const int count = static_cast<int>(items.size());
    if (count == 0)
        return -1;
    // With 3 items and after 1, the order is 2, 0, 1, so the item at after is tried last; -1 or an
    // index past the end starts at 0.
    const int start = (after < 0 || after >= count) ? 0 : after + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (start + n) % count;
        const bool match = exact ? QString::compare(items[i], text, Qt::CaseInsensitive) == 0
                                 : items[i].startsWith(text, Qt::CaseInsensitive);
        if (match)
            return i;
    }
    return -1;
}

}  // namespace qm::platform::ui::detail

/*
 * Implements the Windows edit control over two Qt widgets, QPlainTextEdit for ES_MULTILINE and
 * QLineEdit otherwise. Create picks the widget once, and the other methods find out which one they
 * have by casting GetWidget(). Changes of text and focus in the widget go to the parent as EN_
 * notifications. The text limit and the digits-only rule live in a validator, which only the
 * single-line widget has.
 */
#include "platform/ui/edit.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>

#include "control_support.h"
#include "platform/ui/window_map.h"

using namespace qm::platform::ui::detail;

namespace {

// What the user may type: up to the limit, digits only for ES_NUMBER. Texts
// set by the program are not checked, as on Windows.
class EditValidator : public QValidator {
public:
    EditValidator(QObject* parent, bool digitsOnly) : QValidator(parent), m_digitsOnly(digitsOnly) {}
    // Invalid, rather than Intermediate, makes QLineEdit refuse the keystroke outright. The length
    // is counted in UTF-16 units, so a character outside the basic plane uses two, and an empty
    // text passes even for digits only.
    State validate(QString& text, int&) const override
    {
        if (text.size() > m_limit)
            return Invalid;
        if (m_digitsOnly && text.contains(QRegularExpression("[^0-9]")))
            return Invalid;
        return Acceptable;
    }
    int m_limit = 32767;  // Windows' default for a single-line edit

private:
    bool m_digitsOnly;
};

// EN_SETFOCUS and EN_KILLFOCUS to the parent as the edit gains and loses
// the keyboard focus.
class EditFocusNotifier : public QObject {
public:
    EditFocusNotifier(QObject* parent, CEdit* edit) : QObject(parent), m_edit(edit) {}
    // Returns false on every path: the filter only watches, and the widget still gets the event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt hands the focus on while a window closes; a hidden window has
        // no focus to gain.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusIn && widget && !widget->window()->isVisible())
            return false;
        if (event->type() == QEvent::FocusIn)
            NotifyCommand(m_edit, EN_SETFOCUS);
        else if (event->type() == QEvent::FocusOut)
            NotifyCommand(m_edit, EN_KILLFOCUS);
        return false;
    }

private:
    CEdit* m_edit;
};

}  // namespace

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    QWidget* widget = nullptr;
    if (style & ES_MULTILINE) {
        auto* plain = new QPlainTextEdit;
        plain->setReadOnly(style & ES_READONLY);
        // ES_AUTOHSCROLL means that long lines scroll sideways, so wrapping is turned off; without
        // it lines wrap at the widget's width.
        plain->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        widget = plain;
    } else {
        auto* line = new QLineEdit;
        line->setReadOnly(style & ES_READONLY);
        if (style & ES_PASSWORD)
            line->setEchoMode(QLineEdit::Password);
        if (style & ES_CENTER)
            line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        else if (style & ES_RIGHT)
            line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        widget = line;
    }
    if (!CreateOverWidget(widget, style, rect, parent, id, "Edit"))
        return FALSE;
    // The widget's helpers are attached only after CreateOverWidget has succeeded. The filter is a
    // child of internals() and is deleted with it.
    widget->installEventFilter(new EditFocusNotifier(internals(), this));
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setValidator(new EditValidator(line, (style & ES_NUMBER) != 0));
        // Passing internals() as the context object breaks the connection when that object is
        // destroyed, so the lambda's captured this is not used after that.
        QObject::connect(line, &QLineEdit::textChanged, internals(),
                         [this](const QString&) { NotifyCommand(this, EN_CHANGE); });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        QObject::connect(plain, &QPlainTextEdit::textChanged, internals(), [this] { NotifyCommand(this, EN_CHANGE); });
    }
    // Program tests find a field by its control id, which stays whatever the
    // field shows (the window goes from the map when it is destroyed).
    using qm::platform::ui::WindowMapEntry;
    qm::platform::ui::RegisterWindowMapSource(this, "edits", [this](std::vector<WindowMapEntry>& out) {
        CString text;
        text.Format("%d", GetDlgCtrlID());
        CRect client;
        GetClientRect(&client);
        out.push_back({text, client, IsWindowEnabled() != FALSE, false});
    });
    return TRUE;
}

// Zero means the largest limit, as do values above 0x7FFFFFFE, which keeps the number within int.
// A lowered limit does not shorten text already there, and a multi-line edit ignores the call.
void CEdit::SetLimitText(UINT maxChars)
{
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget()))
        if (auto* validator = dynamic_cast<const EditValidator*>(line->validator()))
            const_cast<EditValidator*>(validator)->m_limit =
                maxChars == 0 || maxChars > 0x7FFFFFFE ? 0x7FFFFFFE : static_cast<int>(maxChars);
}

// Without a validator, as in a multi-line edit, the answer is the largest limit.
UINT CEdit::GetLimitText() const
{
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget()))
        if (auto* validator = dynamic_cast<const EditValidator*>(line->validator()))
            return static_cast<UINT>(validator->m_limit);
    return 0x7FFFFFFE;
}

void CEdit::SetSel(int start, int end, BOOL)
{
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        const int length = static_cast<int>(line->text().size());
        // A start of -1 removes the selection and leaves the text as it is.
        if (start == -1) {
            line->deselect();
            return;
        }
        // A negative or too large end means the end of the text, so SetSel(0, -1) on "hello"
        // selects all 5 characters.
        if (end < 0 || end > length)
            end = length;
        start = std::clamp(start, 0, length);
        line->setSelection(start, end - start);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        QTextCursor cursor = plain->textCursor();
        // characterCount includes the paragraph separator that ends every document, so an empty
        // document counts 1 and has length 0.
        const int length = plain->document()->characterCount() - 1;
        if (end < 0 || end > length)
            end = length;
        // The first call sets the anchor and the second moves only the cursor, which leaves the
        // range between them selected.
        cursor.setPosition(std::clamp(start, 0, length));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }
}

// With nothing selected both values are the cursor position, and without a widget of either kind
// both are 0.
void CEdit::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        if (line->hasSelectedText()) {
            start = line->selectionStart();
            end = start + static_cast<int>(line->selectedText().size());
        } else {
            start = end = line->cursorPosition();
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        start = plain->textCursor().selectionStart();
        end = plain->textCursor().selectionEnd();
    }
}

// Inserting replaces the current selection, or adds at the cursor when there is none. In the
// multi-line widget CR LF becomes a single newline, so the carriage return does not end up in the
// text as a character of its own.
void CEdit::ReplaceSel(LPCTSTR text, BOOL)
{
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget()))
        line->insert(ToQt(text));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(GetWidget()))
        plain->insertPlainText(ToQt(text).replace("\r\n", "\n"));
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget()))
        line->setReadOnly(readOnly);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(GetWidget()))
        plain->setReadOnly(readOnly);
    else
        return FALSE;
    // The style bit follows the widget, so that code reading ES_READONLY from the window style
    // sees the current state.
    ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
    return TRUE;
}

// Counts paragraphs, that is, text between line breaks; a long line that wraps on screen still
// counts once.
int CEdit::GetLineCount() const
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(GetWidget()))
        return plain->document()->blockCount();
    return 1;
}

// Removes the selected text only; with no selection the content stays.
void CEdit::Clear()
{
    ReplaceSel("");
}

BOOL CEdit::CreateInPlaceOf(const CREATESTRUCT& cs)
{
    const CRect rect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    CWnd* parent = CWnd::FromHandle(cs.hwndParent);
    // For a child window hMenu carries the control id instead of a menu.
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu));
    if (!Create(static_cast<DWORD>(cs.style), rect, parent, id))
        return FALSE;
    SetWindowText(cs.lpszName);
    return TRUE;
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled here because the switch must reach the Qt widget as well as the style; the sender
    // gets SetReadOnly's result.
    if (message == EM_SETREADONLY)
        return SetReadOnly(wParam != 0);
    return CWnd::WindowProc(message, wParam, lParam);
}

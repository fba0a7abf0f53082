/*
 * Shows a prompt in an edit control through the placeholder text of the Qt widget behind it. The
 * setters store the values and ask for a repaint, and ApplyCue carries text and colour over to the
 * widget. It runs again before each paint, because the colour depends on whether the control is
 * enabled or read-only.
 */
#include "controls/cue_edit.h"

#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

COCTRLPEdit::COCTRLPEdit()
{
    // Reflected, and still heard by the dialog.
    for (UINT code : {EN_SETFOCUS, EN_KILLFOCUS, EN_CHANGE})
        MapReflect(code, [this] {
            RepaintWithErase();
            return FALSE;
        });
}

COCTRLPEdit::~COCTRLPEdit() = default;

void COCTRLPEdit::SetCueText(LPCTSTR text)
{
    cueText = text ? text : "";
    if (GetSafeHwnd()) {
        ApplyCue();
        RepaintWithErase();
    }
}

void COCTRLPEdit::SetCueAtTop(BOOL atTop)
{
    cueAtTop = atTop ? 1 : 0;
    RepaintWithErase();
}

void COCTRLPEdit::SetPasswordMode(BOOL on)
{
    // Only a single-line edit has an echo mode; for other widgets the call does nothing.
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget()))
        line->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

COLORREF COCTRLPEdit::CurrentCueColor() const
{
    const bool readOnly = (GetStyle() & ES_READONLY) != 0;
    return !IsWindowEnabled() || readOnly ? 0x808080 : cueColor;
}

void COCTRLPEdit::ApplyCue()
{
    QWidget* widget = GetWidget();
    if (widget == nullptr)
        return;
    const COLORREF colour = CurrentCueColor();
    const QColor wanted(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    const QString prompt = QString::fromUtf8(cueText.GetString());
    // Only real changes: a palette set while painting paints again.
    if (widget->palette().color(QPalette::PlaceholderText) != wanted) {
        QPalette palette = widget->palette();
        // Qt takes the colour from the group that matches the widget's state, so all three are
        // set.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::PlaceholderText, wanted);
        widget->setPalette(palette);
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // Compared first for the same reason as the palette: this runs from OnPaint, and setting
        // the text can cause another paint.
        if (line->placeholderText() != prompt)
            line->setPlaceholderText(prompt);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        if (plain->placeholderText() != prompt)
            plain->setPlaceholderText(prompt);
    }
}

void COCTRLPEdit::RepaintWithErase()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void COCTRLPEdit::OnPaint()
{
    ApplyCue();  // read-only and disabled show the prompt in grey
    CEdit::OnPaint();
}

/*
 * Shows static text in a QLabel, translating the Windows style bits into the label's alignment and
 * wrapping and taking the mnemonic marks out of the text first.
 */
#include "platform/ui/static_ctrl.h"

#include <QLabel>

#include "control_support.h"

using namespace qm::platform::ui::detail;

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    QString shown = ToQt(text);
    if (!(style & SS_NOPREFIX)) {
        // "&x" marks a mnemonic on Windows; "&&" is one ampersand.
        shown.replace("&&", QString(QChar(0x1)));
        // Doubled ampersands are parked as character 1 while the single ones are removed: "A &&
        // &B" ends as "A & B".
        shown.remove('&');
        shown.replace(QChar(0x1), '&');
    }
    auto* label = new QLabel(shown);
    // Without this, Qt would guess the format and could render text containing tags as markup.
    label->setTextFormat(Qt::PlainText);
    const DWORD align = style & 0x3;
    label->setAlignment((align == SS_CENTER  ? Qt::AlignHCenter
                         : align == SS_RIGHT ? Qt::AlignRight
                                             : Qt::AlignLeft) |
                        ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
    label->setWordWrap((style & 0x1F) != 0xC);  // SS_LEFTNOWORDWRAP keeps one line
    return CreateOverWidget(label, style, rect, parent, id, "Static");
}

BOOL CStatic::CreateInPlaceOf(const CREATESTRUCT& cs)
{
    const CRect rect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    CWnd* parent = CWnd::FromHandle(cs.hwndParent);
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu));
    return Create(cs.lpszName, static_cast<DWORD>(cs.style), rect, parent, id);
}

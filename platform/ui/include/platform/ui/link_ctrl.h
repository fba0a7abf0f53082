// CLinkCtrl: the "SysLink" control, text whose <a> parts are links, as
// Windows marks them up: <a href="url" id="name">shown text</a>, tags and
// attribute names in any case, everything outside the tags shown as it is.
// The window text is the markup. A link clicked sends the parent NM_CLICK,
// Enter on the control NM_RETURN (for its first link), both with NMLINK. LM_GETIDEALSIZE measures the shown text in
// the control's font, wrapped at a maximum width.
#pragma once

#include <QString>

#include <vector>

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

// One piece of the markup: plain text, or a link with its attributes.
struct LinkMarkupPart {
    QString text;
    bool link = false;
    QString url;
    QString id;
};
// The parts of the markup, in order; an <a> never closed runs to the end.
std::vector<LinkMarkupPart> ReadLinkMarkup(const QString& markup);

class CLinkCtrl : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(LPCTSTR markup, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The parts of the current text.
    const std::vector<LinkMarkupPart>& GetParts() const { return m_parts; }
    // The shown text's size wrapped at the width (none when 0 or less); its
    // height is the answer.
    int GetIdealSize(int maximumWidth, SIZE* size) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Show(const QString& markup);
    // NMLINK for the link of the part at that index, to the parent.
    void Activate(int part, UINT code);
    QString m_markup;
    std::vector<LinkMarkupPart> m_parts;
};

// Text turned by 90 degrees (upward) or 270 degrees (downward).
#include <algorithm>

#include "utility_ui/text_measure.h"

namespace {

void Align(CRect& box, const CRect& rect, UINT flags)
{
    if (flags & kOSPVertBottom)
        box.OffsetRect(0, rect.bottom - box.bottom);
    else if (flags & kOSPVertCenterV)
        box.OffsetRect(0, (rect.Height() - box.Height()) / 2);
    if (flags & kOSPVertRight)
        box.OffsetRect(rect.right - box.right, 0);
    else if (flags & kOSPVertCenterH)
        box.OffsetRect((rect.Width() - box.Width()) / 2, 0);
}

bool Upward(CFont* font)
{
    LOGFONT lf{};
    font->GetLogFont(&lf);
    return lf.lfEscapement == 900;
}

void DrawOneLine(CDC* dc, int x, int y, const CString& text)
{
    UINT align = dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->ExtTextOut(x, y, 0, nullptr, text);
    dc->SetTextAlign(align);
}

}  // namespace

void OSPDrawVerticalText(CRect& box, CDC* dc, const CString& text, const CRect& rect, CFont* font, UINT flags)
{
    box.SetRectEmpty();
    if (!dc || !font || text.IsEmpty())
        return;
    CFont* old = dc->SelectObject(font);
    CSize extent = dc->GetTextExtent(text);
    box = CRect(rect.left, rect.top, rect.left + extent.cy, rect.top + extent.cx);
    Align(box, rect, flags);
    if (Upward(font))
        DrawOneLine(dc, box.left, box.bottom, text);
    else
        DrawOneLine(dc, box.right, box.top, text);
    dc->SelectObject(old);
}

void OSPDrawVerticalTextLines(CRect& box, CDC* dc, const CString& text, const CRect& rect, CFont* font, UINT flags)
{
    box.SetRectEmpty();
    if (!dc || !font || text.IsEmpty())
        return;
    CStringArray lines;
    OSPWrapTextLines(dc, font, rect.Height(), text, lines, TRUE);
    if (lines.GetSize() == 1) {
        OSPDrawVerticalText(box, dc, lines[0], rect, font, flags);
        return;
    }
    CFont* old = dc->SelectObject(font);
    const int lineHeight = dc->GetTextExtent("Wg").cy;
    const int count = static_cast<int>(lines.GetSize());
    int widest = 0;
    for (int i = 0; i < count; ++i)
        widest = std::max<int>(widest, dc->GetTextExtent(lines[i]).cx);
    box = CRect(rect.left, rect.top, rect.left + count * lineHeight, rect.top + widest);
    Align(box, rect, flags);
    const bool upward = Upward(font);
    for (int i = 0; i < count; ++i) {
        const int lineWidth = dc->GetTextExtent(lines[i]).cx;
        int shift = 0;
        if (flags & kOSPVertBottom)
            shift = box.top + lineWidth - box.bottom;
        else if (flags & kOSPVertCenterV)
            shift = (box.top + lineWidth - box.bottom) / 2;
        if (upward)
            DrawOneLine(dc, box.left + i * lineHeight, box.bottom + shift, lines[i]);
        else
            DrawOneLine(dc, box.right - i * lineHeight, box.top - shift, lines[i]);
    }
    dc->SelectObject(old);
}

#include "utility_ui/text_measure.h"

namespace {

constexpr UINT kSingleLine = DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE;
constexpr UINT kWrapped = DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP | DT_WORDBREAK;
constexpr UINT kPlain = DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP;

// Selects a font for a scope and puts the previous one back.
class FontScope {
public:
    FontScope(CDC* dc, CFont* font) : m_dc(dc), m_old(font ? dc->SelectObject(font) : nullptr) {}
    ~FontScope()
    {
        if (m_old)
            m_dc->SelectObject(m_old);
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    CDC* m_dc;
    CFont* m_old;
};

}  // namespace

CSize OSPMeasureTextExtent(CDC* dc, CFont* font, const CString& text)
{
    if (!dc)
        return CSize(0, 0);
    FontScope scope(dc, font);
    CRect r(0, 0, 0, 0);
    dc->DrawText(text, &r, kPlain);
    return r.Size();
}

int OSPGetTextWidth(CDC* dc, CFont* font, const CString& text)
{
    return OSPMeasureTextExtent(dc, font, text).cx;
}

int OSPGetTextHeight(CDC* dc, CFont* font, const CString& text)
{
    return OSPMeasureTextExtent(dc, font, text).cy;
}

CSize OSPMeasureTextExtentOnScreen(CFont* font, const CString& text)
{
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return CSize(0, 0);
    return OSPMeasureTextExtent(&dc, font, text);
}

CSize OSPMeasureText(CDC* dc, CFont* font, const CRect& rect, const CString& text, BOOL wrap)
{
    if (!dc || text.IsEmpty())
        return CSize(0, 0);
    FontScope scope(dc, font);
    CRect r = rect;
    dc->DrawText(text, &r, wrap ? kWrapped : kSingleLine);
    return r.Size();
}

CSize OSPMeasureTextOnScreen(CFont* font, const CRect& rect, const CString& text, BOOL wrap)
{
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return CSize(0, 0);
    return OSPMeasureText(&dc, font, rect, text, wrap);
}

int OSPMeasureTextHeight(CDC* dc, CFont* font, const CRect& rect, const CString& text, BOOL wrap)
{
    return OSPMeasureText(dc, font, rect, text, wrap).cy;
}

int OSPTextBottomOffset(CDC* dc, CFont* font, const CRect& rect, const CString& text)
{
    return rect.Height() - OSPMeasureTextHeight(dc, font, rect, text, TRUE);
}

int OSPTextCenterOffset(CDC* dc, CFont* font, const CRect& rect, const CString& text)
{
    return (rect.Height() - OSPMeasureTextHeight(dc, font, rect, text, TRUE)) / 2;
}

BOOL OSPTextFitsHeight(CDC* dc, const CRect& rect, const CString& text, CFont* font)
{
    if (!dc || !font)
        return FALSE;
    return rect.Height() >= OSPMeasureTextHeight(dc, font, rect, text, TRUE);
}

void OSPDrawTextAligned(CDC* dc, CFont* font, const CRect& rect, const CString& text, BOOL centerHorizontally,
                        BOOL centerVertically)
{
    if (!dc)
        return;
    FontScope scope(dc, font);
    CSize size = OSPMeasureText(dc, nullptr, rect, text, TRUE);
    CRect r = rect;
    if (centerHorizontally)
        r.OffsetRect((rect.Width() - size.cx) / 2, 0);
    if (centerVertically)
        r.OffsetRect(0, (rect.Height() - size.cy) / 2);
    dc->DrawText(text, &r, DT_WORDBREAK | DT_NOPREFIX);
}

CString OSPRepeatTextToWidth(CDC* dc, CFont* font, int minimumWidth, const CString& text)
{
    if (!dc || !font || text.IsEmpty())
        return text;
    FontScope scope(dc, font);
    CString result = text;
    for (int copies = 0; copies < 1000 && dc->GetTextExtent(result).cx < minimumWidth; ++copies)
        result += text;
    return result;
}

int OSPWrapTextLines(CDC* dc, CFont* font, int width, const CString& text, CStringArray& lines, BOOL emptyFirst)
{
    if (emptyFirst)
        lines.RemoveAll();
    if (!dc)
        return static_cast<int>(lines.GetSize());
    FontScope scope(dc, font);
    const int space = dc->GetTextExtent(" ").cx;
    CString line;
    int used = 0;
    CString rest = text;
    while (!rest.IsEmpty()) {
        int at = rest.FindOneOf(" \n");
        if (at == 0)
            break;  // a leading or doubled separator: the rest goes on as it is
        // The last word (no separator after it) is placed like the others.
        const CString word = at < 0 ? rest : rest.Left(at);
        const bool lineFeed = at >= 0 && rest[at] == '\n';
        rest = at < 0 ? CString() : rest.Mid(at + 1);
        const int wordWidth = dc->GetTextExtent(word).cx;
        used += space + wordWidth;
        if (used > width) {
            if (!line.IsEmpty())
                lines.Add(line);
            line = word;
            used = wordWidth;
        } else {
            if (!line.IsEmpty())
                line += " ";
            line += word;
        }
        if (lineFeed) {
            lines.Add(line);
            line.Empty();
            used = 0;
        }
    }
    if (!rest.IsEmpty()) {
        if (!line.IsEmpty())
            line += " ";
        line += rest;
    }
    if (!line.IsEmpty())
        lines.Add(line);
    return static_cast<int>(lines.GetSize());
}

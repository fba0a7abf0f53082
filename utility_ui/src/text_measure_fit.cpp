// Fonts shrunk until a text fits, and the size that fills a rectangle.
#include <algorithm>
#include <limits>

#include "utility_ui/font_sizes.h"
#include "utility_ui/text_measure.h"

namespace {

std::unique_ptr<CFont> FontAt(CDC* dc, LOGFONT lf, int size)
{
    lf.lfWidth = size;
    lf.lfHeight = 0;
    OSPFontPointsToHeight(lf, dc);
    return OSPCreateFontFromLogFont(lf);
}

// Steps down one point at a time while the text does not fit and the next
// size is at least the floor.
std::unique_ptr<CFont> Shrink(CDC* dc, const CRect& rect, const CString& text, const LOGFONT& lf, int size,
                              int floor, int* sizeUsed)
{
    std::unique_ptr<CFont> font = FontAt(dc, lf, size);
    if (sizeUsed)
        *sizeUsed = size;
    while (font) {
        CSize extent = OSPMeasureText(dc, font.get(), rect, text, TRUE);
        if (size - 10 < floor || (rect.Height() >= extent.cy && rect.Width() >= extent.cx))
            break;
        size -= 10;
        font = FontAt(dc, lf, size);
        if (sizeUsed)
            *sizeUsed = size;
    }
    return font;
}

}  // namespace

std::unique_ptr<CFont> OSPFitFontToRect(CDC* dc, const CRect& rect, const CString& text, const LOGFONT* font,
                                        int startSize, int* sizeUsed)
{
    if (!dc || !font || text.IsEmpty() || rect.IsRectEmpty() || startSize < 10)
        return nullptr;
    return Shrink(dc, rect, text, *font, startSize, 20, sizeUsed);
}

std::unique_ptr<CFont> OSPFitFontToRectFromFont(CDC* dc, const CRect& rect, const CString& text, CFont* font,
                                                int startSize, int* sizeUsed)
{
    LOGFONT lf{};
    if (!font || !font->GetLogFont(&lf))
        return nullptr;
    return OSPFitFontToRect(dc, rect, text, &lf, startSize, sizeUsed);
}

std::unique_ptr<CFont> OSPFitFontToRectByFace(CDC* dc, const CRect& rect, const CString& text, int startSize,
                                              const char* face, BOOL bold, BOOL italic, BYTE quality, int* sizeUsed)
{
    LOGFONT lf = OSPMakeLogFont(face, startSize, bold, italic, quality);
    return OSPFitFontToRect(dc, rect, text, &lf, startSize, sizeUsed);
}

std::unique_ptr<CFont> OSPFitVerticalFontToRect(CDC* dc, const CRect& rect, const CString& text, const LOGFONT* font,
                                                int startSize, int* sizeUsed)
{
    if (!dc || !font || text.IsEmpty() || rect.IsRectEmpty() || startSize < 40)
        return nullptr;
    // Measured upright in the turned rectangle: the text's run goes along its height.
    CRect turned(rect.left, rect.top, rect.left + rect.Height(), rect.top + rect.Width());
    LOGFONT upright = *font;
    int size = startSize;
    for (;;) {
        upright.lfEscapement = 0;
        upright.lfOrientation = 0;
        CSize extent = OSPMeasureText(dc, FontAt(dc, upright, size).get(), turned, text, TRUE);
        if (size - 10 < 30 || (rect.Height() >= extent.cx && rect.Width() >= extent.cy))
            break;
        size -= 10;
    }
    if (sizeUsed)
        *sizeUsed = size;
    return FontAt(dc, *font, size);
}

int OSPComputeFittingFontSize(CDC* dc, const CRect& rect, const CString& text, BOOL bold, const char* face,
                              BOOL italic, BYTE quality, int minimum, int maximum, BOOL wrap)
{
    if (!dc)
        return 0;
    LOGFONT lf = OSPMakeLogFont(face, 240, bold, italic, quality);
    std::unique_ptr<CFont> font = FontAt(dc, lf, 240);
    CSize extent = OSPMeasureText(dc, font.get(), rect, text, wrap);
    CRect narrowed = rect;
    if (narrowed.Width() >= 11)
        narrowed.DeflateRect(5, 0);
    // An empty text fits at any size: its ratio is unbounded.
    const double inf = std::numeric_limits<double>::infinity();
    double byWidth = extent.cx > 0 ? static_cast<double>(narrowed.Width()) / extent.cx : inf;
    double byHeight = extent.cy > 0 ? static_cast<double>(rect.Height()) / extent.cy : inf;
    double ratio = std::min(byWidth, byHeight);
    long long size = ratio == inf ? std::numeric_limits<int>::max() : static_cast<long long>(ratio * 240);
    if (size < minimum)
        size = minimum;
    else if (size > maximum)
        size = maximum;
    return static_cast<int>(size);
}

int OSPComputeFittingFontSizeLines(CDC* dc, const CRect& rect, const CString& text, BOOL bold, const char* face,
                                   BOOL italic, BYTE quality, int minimum, int maximum)
{
    if (!dc)
        return 0;
    int smallest = std::numeric_limits<int>::max();
    int start = 0;
    for (;;) {
        int end = text.Find('\n', start);
        CString line = end < 0 ? text.Mid(start) : text.Mid(start, end - start);
        smallest = std::min(smallest, OSPComputeFittingFontSize(dc, rect, line, bold, face, italic, quality, minimum,
                                                                maximum, FALSE));
        if (end < 0)
            break;
        start = end + 1;
    }
    return smallest;
}

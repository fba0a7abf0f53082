/*
 * Adds a line or block of text under a copy of a picture. AddCaption stores the picture's size and
 * resolution in the object, has MeasureText derive a font and a text height from them, enlarges
 * the canvas by that height and draws into the new rows through GDI. MeasureText reads the stored
 * metrics, so TakeImageMetrics has to run first. The source is only read, and the caller owns the
 * picture returned.
 */
#include "imaging/image_caption.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "imaging/image.h"
#include "imaging/paste.h"
#include "imaging/resize.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_dib.h"
#include "platform/ui/gdi_font.h"

namespace {

constexpr int kMinimumFontHeight = 14;
// White rows between the picture and the text.
constexpr int kGap = 3;
constexpr UINT kFixedFormat = DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP;

}  // namespace

COIPImageCaption::COIPImageCaption()
{
    std::memset(&font, 0, sizeof font);
    font.lfWeight = 400;
    font.lfQuality = 5;
    // The copy stops one byte short of the array, so the zero fill above leaves a terminator in
    // place.
    std::strncpy(font.lfFaceName, "MS Shell Dlg", sizeof font.lfFaceName - 1);
}

void COIPImageCaption::TakeImageMetrics(const COIPImage* image)
{
    imageWidth = image ? image->GetWidth() : 0;
    imageHeight = image ? image->GetHeight() : 0;
    xResolution = image ? image->GetXResolution() : 0;
    yResolution = image ? image->GetYResolution() : 0;
}

int COIPImageCaption::MeasureText(LOGFONT* out, const char* text) const
{
    if (out == nullptr || text == nullptr)
        return 0;
    // The callers' weight is not applied: the band is measured and drawn
    // with the font mapper's default, the same font both times.
    *out = font;
    out->lfWeight = 0;
    // The font grows with the picture down to a floor: with a heightFactor of 0.25, 400 rows give
    // 100, while 40 rows give 10, raised to 14.
    out->lfHeight = std::max(static_cast<LONG>(heightFactor * imageHeight), static_cast<LONG>(kMinimumFontHeight));
    CDC memory;
    CFont band;
    if (!memory.CreateCompatibleDC(nullptr) || !band.CreateFontIndirect(out))
        return 0;
    CFont* previous = memory.SelectObject(&band);
    // DT_CALCRECT draws nothing: with word breaks it keeps this width and extends the rectangle
    // downwards, and DrawText returns the height.
    CRect area(0, 0, static_cast<int>(imageWidth), 0x7FFFFFFF);
    const int height = memory.DrawText(CString(text), &area, DT_CALCRECT | kFixedFormat | static_cast<UINT>(format));
    // band is declared after memory and so destroyed before it; a font must not be deleted while
    // still selected.
    memory.SelectObject(previous);
    return std::max(height, 0);
}

COIPImage* COIPImageCaption::AddCaption(const COIPImage* image, const char* text, OSPPositionCallback progress)
{
    if (image == nullptr)
        return nullptr;
    if (text == nullptr || *text == '\0')
        return image->Clone(TRUE);
    TakeImageMetrics(image);
    LOGFONT bandFont;
    const int textHeight = MeasureText(&bandFont, text);
    // A failed measurement also ends here, so the caller gets a plain copy, not null.
    if (textHeight == 0)
        return image->Clone(TRUE);

    // The picture at the top of a taller canvas whose new rows stay white.
    std::unique_ptr<COIPImage> captioned(
        OIPResizeToSize(image, false, imageWidth, imageHeight + static_cast<DWORD>(textHeight + kGap), xResolution,
                        yResolution, kOIPNoColor, progress));
    if (!captioned || !captioned->IsValid())
        return nullptr;

    CDC memory;
    CFont band;
    if (!memory.CreateCompatibleDC(nullptr) || !band.CreateFontIndirect(&bandFont))
        return nullptr;
    // The image's own bitmap is selected, so the text lands directly in its pixels and nothing has
    // to be copied back.
    HGDIOBJ previousBitmap = SelectObject(memory.GetSafeHdc(), captioned->GetBitmapHandle());
    if (previousBitmap == nullptr)
        return nullptr;
    CFont* previousFont = memory.SelectObject(&band);
    memory.SetTextColor(textColor);
    memory.SetBkMode(TRANSPARENT);
    const int top = static_cast<int>(imageHeight) + kGap;
    // Width and format flags match the measuring call, so the lines break alike. For 300 rows and
    // a text height of 40 the canvas has 343 rows and the text fills rows 303 to 342.
    CRect area(0, top, static_cast<int>(imageWidth), top + textHeight);
    memory.DrawText(CString(text), &area, kFixedFormat | static_cast<UINT>(format));
    memory.SelectObject(previousFont);
    SelectObject(memory.GetSafeHdc(), previousBitmap);
    return captioned.release();
}

/*
 * Draws up to two texts at the top and two at the bottom of a copy of a picture. Render measures
 * the texts first, since their heights decide whether the canvas gains bands above and below; with
 * overlay set it keeps the size and draws over the picture itself. Measuring and drawing share the
 * font, the height from FontHeightFor and the format flags, and must continue to do so for the
 * text to fit its band. The source is only read.
 */
#include "imaging/image_text_overlay.h"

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

// Without DT_WORDBREAK a line ends only at a line break in the text, so the measured height does
// not depend on the picture's width.
constexpr UINT kFormat = DT_NOPREFIX | DT_NOCLIP | DT_LEFT | DT_TOP;
// A band is taller than its text by the whole padding; this half separates the text from the
// picture's outer edge.
constexpr int kMargin = kOIPTextBandPadding / 2;

}  // namespace

COIPTextOverlay::COIPTextOverlay()
{
    std::memset(&font, 0, sizeof font);
    font.lfWeight = 400;
    font.lfQuality = 5;
    std::strncpy(font.lfFaceName, "MS Shell Dlg", sizeof font.lfFaceName - 1);
}

LONG COIPTextOverlay::FontHeightFor(const COIPImage* image) const
{
    LONG resolution = image ? image->GetYResolution() : 0;
    // A picture that records no resolution takes the reference one, or 96 when that is not set
    // either.
    if (resolution <= 0)
        resolution = referenceResolution > 0 ? referenceResolution : 96;
    // A point is 1/72 inch, so 12 points give 50 pixels at 300 dots per inch and 16 at 96. The
    // minimum of 1 matters because GDI reads a height of 0 as a request for its default size.
    return std::max<LONG>(1, static_cast<LONG>(static_cast<double>(pointSize) * resolution / 72.0 + 0.5));
}

int COIPTextOverlay::MeasureText(const COIPImage* image, const char* text) const
{
    if (!image || !text || !*text)
        return 0;
    LOGFONT used = font;
    used.lfHeight = FontHeightFor(image);
    CDC memory;
    CFont drawn;
    if (!memory.CreateCompatibleDC(nullptr) || !drawn.CreateFontIndirect(&used))
        return 0;
    CFont* previous = memory.SelectObject(&drawn);
    CRect area(0, 0, static_cast<int>(image->GetWidth()), 0);
    const int height = memory.DrawText(CString(text), &area, DT_CALCRECT | kFormat);
    memory.SelectObject(previous);
    return std::max(height, 0);
}

COIPImage* COIPTextOverlay::Render(const COIPImage* image, int) const
{
    if (!image)
        return nullptr;
    // The two texts of a pair stand side by side, so the taller one sets the height for both.
    const int topHeight = std::max(MeasureText(image, topFirst), MeasureText(image, topSecond));
    const int bottomHeight = std::max(MeasureText(image, bottomFirst), MeasureText(image, bottomSecond));
    const int topBand = !overlay && topHeight > 0 ? topHeight + kOIPTextBandPadding : 0;
    const int bottomBand = !overlay && bottomHeight > 0 ? bottomHeight + kOIPTextBandPadding : 0;
    std::unique_ptr<COIPImage> result(topBand || bottomBand
                                          ? OIPExtendCanvas(image, 0, topBand, 0, bottomBand, backgroundColor,
                                                            kOIPNoColor, nullptr)
                                          : image->Clone(TRUE));
    if (!result || !result->IsValid())
        return nullptr;
    // Texts that are all empty, or could not be measured, leave a plain copy.
    if (topHeight == 0 && bottomHeight == 0)
        return result.release();

    LOGFONT used = font;
    // The height comes from the source image, as in MeasureText, not from the extended result.
    used.lfHeight = FontHeightFor(image);
    CDC memory;
    CFont drawn;
    if (!memory.CreateCompatibleDC(nullptr) || !drawn.CreateFontIndirect(&used))
        return nullptr;
    HGDIOBJ previousBitmap = SelectObject(memory.GetSafeHdc(), result->GetBitmapHandle());
    if (previousBitmap == nullptr)
        return nullptr;
    CFont* previousFont = memory.SelectObject(&drawn);
    memory.SetTextColor(textColor);
    memory.SetBkColor(backgroundColor);
    // Over the picture the text keeps its own background so it stays legible.
    memory.SetBkMode(overlay ? OPAQUE : TRANSPARENT);
    const int width = static_cast<int>(result->GetWidth());
    const int height = static_cast<int>(result->GetHeight());
    const auto draw = [&](const CString& text, int left, int top, int blockHeight) {
        if (text.IsEmpty())
            return;
        CRect area(left, top, width - kMargin, top + blockHeight);
        memory.DrawText(text, &area, kFormat);
    };
    const int topY = kMargin;
    // Counting up from the result's last row suits both cases: inside the added band, or over the
    // picture's lowest rows.
    const int bottomY = height - bottomHeight - kMargin;
    draw(topFirst, kMargin, topY, topHeight);
    draw(topSecond, width / 2, topY, topHeight);
    draw(bottomFirst, kMargin, bottomY, bottomHeight);
    draw(bottomSecond, width / 2, bottomY, bottomHeight);
    // The font and the bitmap leave the device context before drawn is destroyed and the picture
    // is handed to the caller.
    memory.SelectObject(previousFont);
    SelectObject(memory.GetSafeHdc(), previousBitmap);
    return result.release();
}

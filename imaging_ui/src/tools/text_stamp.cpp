/*
 * Writes up to four texts into the corners of a copy of an image, leaving the source unchanged.
 * Render scales a font to the image's resolution, measures the texts, and either clones the image
 * or extends its canvas above and below to make room. The drawing happens on a separate colour
 * bitmap, from which StoreChangedPixels carries back only the pixels that differ. A failed step
 * returns null; otherwise the caller owns the result.
 */
#include "imaging_ui/text_stamp.h"

#include <QImage>

#include <cstring>
#include <memory>

#include "imaging/image.h"
#include "imaging/paste.h"
#include "imaging/qimage_bridge.h"
#include "imaging/resize.h"
#include "platform/ui/gdi_qt.h"
#include "utility_ui/text_measure.h"

namespace {

// Render extends the canvas by the text height plus a literal 20, which is this margin above and
// below the text, so the two must change together.
constexpr int kMargin = 10;
constexpr int kBoxGrowth = 3;

// The drawn pixels go back into the image in its own kind: palette images
// take the nearest entry, so the untouched pixels keep their exact indices.
void StoreChangedPixels(const QImage& before, const QImage& after, COIPImage* image)
{
    const DWORD bits = image->GetBitsPerPixel();
    for (int y = 0; y < after.height(); ++y) {
        const QRgb* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const QRgb* now = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        for (int x = 0; x < after.width(); ++x) {
            // The top byte of a 32-bit RGB pixel holds no colour, so it is masked out of the
            // comparison.
            if ((was[x] & 0xFFFFFFu) == (now[x] & 0xFFFFFFu))
                continue;
            const auto px = static_cast<DWORD>(x);
            const auto py = static_cast<DWORD>(y);
            if (bits == 24) {
                image->SetPixelRGB(px, py, static_cast<BYTE>(qRed(now[x])), static_cast<BYTE>(qGreen(now[x])),
                                   static_cast<BYTE>(qBlue(now[x])));
                continue;
            }
            BYTE index = 0;
            // Works on the drawn colour, so smoothed text edges also land on existing palette
            // entries and the palette itself never changes.
            image->FindNearestPaletteIndex(now[x] & 0xFFFFFFu, &index);
            if (bits == 1)
                image->SetBit(px, py, index);
            else
                image->SetPixelIndex(px, py, index);
        }
    }
}

}  // namespace

COIPTextStamp::COIPTextStamp()
{
    std::memset(&m_logFont, 0, sizeof m_logFont);
    m_logFont.lfWeight = 400;
    m_logFont.lfQuality = 5;
    // Copying one byte less than the array holds leaves the last zero from the memset in place, so
    // the name is terminated.
    std::strncpy(m_logFont.lfFaceName, "MS Shell Dlg", sizeof m_logFont.lfFaceName - 1);
}

COIPTextStamp::~COIPTextStamp() = default;

// Turns the point size into pixels; the negative height asks for character height rather than cell
// height. 12 points at 300 dpi give 300 * 120 / 720 = 50 pixels, and a divisor of 144 in place of
// the usual 72 halves that to 25. With no resolution, one point becomes one pixel. The caller owns
// the font.
CFont* COIPTextStamp::CreateFont(int horizontalDpi, int divisor) const
{
    LOGFONT font = m_logFont;
    const int tenths = m_pointSize * 10;
    if (horizontalDpi == 0)
        font.lfHeight = -(72 * tenths / 720);
    else if (divisor != 0)
        font.lfHeight = -(horizontalDpi * tenths / (divisor * 10));
    else
        font.lfHeight = -(horizontalDpi * tenths / 720);
    font.lfWidth = 0;
    auto made = std::make_unique<CFont>();
    if (!made->CreateFontIndirect(&font))
        return nullptr;
    return made.release();
}

COIPImage* COIPTextStamp::Render(const COIPImage* image, OSPPositionCallback progress) const
{
    if (image == nullptr || !image->IsValid())
        return nullptr;
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return nullptr;
    std::unique_ptr<CFont> font(CreateFont(image->GetXResolution(), m_dpiDivisor));
    if (!font)
        return nullptr;

    const CRect imageRect(0, 0, static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
    const CSize topLeft = OSPMeasureText(&memory, font.get(), imageRect, m_topLeft, TRUE);
    const CSize topRight = OSPMeasureText(&memory, font.get(), imageRect, m_topRight, TRUE);
    const CSize bottomLeft = OSPMeasureText(&memory, font.get(), imageRect, m_bottomLeft, TRUE);
    const CSize bottomRight = OSPMeasureText(&memory, font.get(), imageRect, m_bottomRight, TRUE);
    const int topHeight = std::max(topLeft.cy, topRight.cy);
    const int bottomHeight = std::max(bottomLeft.cy, bottomRight.cy);

    std::unique_ptr<COIPImage> result;
    if (m_inside) {
        result.reset(image->Clone(TRUE));
    } else {
        // A side with no text in either corner gets no strip. Otherwise the taller of its two
        // texts decides: a height of 30 adds 50 rows.
        const bool top = !m_topLeft.IsEmpty() || !m_topRight.IsEmpty();
        const bool bottom = !m_bottomLeft.IsEmpty() || !m_bottomRight.IsEmpty();
        result.reset(OIPExtendCanvas(image, 0, top ? topHeight + 20 : 0, 0, bottom ? bottomHeight + 20 : 0,
                                     m_backgroundColor, kOIPNoColor, progress));
    }
    if (!result || !result->IsValid())
        return nullptr;

    // The layer draws on its own bitmaps: the picture goes over as colours
    // and what the texts changed comes back.
    const QImage before = OIPImageToQImage(*result).convertToFormat(QImage::Format_RGB32);
    CBitmap canvas;
    if (before.isNull() || !canvas.CreateFromImage(before))
        return nullptr;
    // The previous objects are kept because the font and bitmap must be selected out again before
    // they are destroyed.
    CBitmap* previousBitmap = memory.SelectObject(&canvas);
    CFont* previousFont = memory.SelectObject(font.get());
    memory.SetTextColor(m_textColor);
    memory.SetBkMode(TRANSPARENT);

    // Taken from the result, not the source: on an extended canvas this places the bottom texts in
    // the new strip below the picture.
    const int w = static_cast<int>(result->GetWidth());
    const int h = static_cast<int>(result->GetHeight());
    constexpr UINT kLeft = DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX;
    constexpr UINT kRight = kLeft | DT_RIGHT;
    struct Corner {
        const CString* text;
        CRect rect;
        UINT format;
    };
    // Each rectangle is the measured text set in by the margin from its corner. On a result 800
    // wide, a top right text of 120 spans 670 to 790.
    const Corner corners[] = {
        {&m_topLeft, CRect(kMargin, kMargin, topLeft.cx + kMargin, topLeft.cy + kMargin), kLeft},
        {&m_topRight, CRect(w - topRight.cx - kMargin, kMargin, w - kMargin, topRight.cy + kMargin), kRight},
        {&m_bottomLeft, CRect(kMargin, h - bottomLeft.cy - kMargin, bottomLeft.cx + kMargin, h - kMargin), kLeft},
        {&m_bottomRight, CRect(w - bottomRight.cx - kMargin, h - bottomRight.cy - kMargin, w - kMargin, h - kMargin),
         kRight},
    };
    for (const Corner& corner : corners) {
        if (corner.text->IsEmpty())
            continue;
        CRect rect = corner.rect;
        // Only texts over the picture need a filled box behind them; an extended strip already has
        // the background colour. The box reaches 3 pixels past the text and so stays within the
        // margin of 10.
        if (m_inside) {
            CRect box = rect;
            box.InflateRect(kBoxGrowth, kBoxGrowth);
            memory.FillSolidRect(&box, m_backgroundColor);
        }
        memory.DrawText(*corner.text, &rect, corner.format);
    }
    memory.SelectObject(previousFont);
    memory.SelectObject(previousBitmap);

    const QImage* after = qm::ui::BitmapImage(canvas);
    if (after == nullptr)
        return nullptr;
    StoreChangedPixels(before, after->convertToFormat(QImage::Format_RGB32), result.get());
    return result.release();
}

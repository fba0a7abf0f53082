/*
 * Holds and paints one cell of the image collection: a single image or an animated sequence, its
 * caption and the frames around both. Draw splits cellRect into a picture area and a caption band
 * and takes colours from owner, or fixed ones without an owner. Drawing a sequence also moves it
 * on, so the rate of repaints drives the animation. Fonts and the reduced copy are made when first
 * needed and then kept, so they must be dropped when what they were made from changes.
 */
#include "controls/image_collection_entry.h"

#include <QImage>

#include <algorithm>

#include "controls/image_collection.h"
#include "image_collection_fonts.h"
#include "imaging/image.h"
#include "imaging/qimage_bridge.h"
#include "imaging/reduced_copy.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/font_sizes.h"
#include "utility_ui/image_list.h"
#include "utility_ui/text_measure.h"
#include "utility/translator.h"

namespace {

// Width and height of the ellipse that rounds the corners, so they curve with a radius of 5
// pixels.
constexpr int kCorner = 10;
constexpr int kDragSide = 128;

void RoundRegion(CRgn& region, const CRect& rect)
{
    region.CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, kCorner, kCorner);
}

// A two-pixel rounded frame inside the rectangle.
void RoundFrame(CDC* dc, const CRect& rect, COLORREF color)
{
    CRgn region;
    RoundRegion(region, rect);
    CBrush brush;
    brush.CreateSolidBrush(color);
    dc->FrameRgn(&region, &brush, 2, 2);
}

}  // namespace

std::unique_ptr<CFont> OCTRLPFitCollectionFont(CDC* dc, const CRect& rect, const CString& text, int maximum,
                                               BOOL wrap)
{
    constexpr const char* kFace = "MS Shell Dlg";
    // Measures with the same face and quality that the font is then created with; if they
    // differed, the size found might not fit the drawn text.
    const int size =
        OSPComputeFittingFontSize(dc, rect, text, FALSE, kFace, FALSE, CLEARTYPE_QUALITY, 30, maximum, wrap);
    return OSPCreateFont(kFace, size, FALSE, FALSE, CLEARTYPE_QUALITY);
}

COCTRLPImageCollectionEntry::COCTRLPImageCollectionEntry() = default;

COCTRLPImageCollectionEntry::~COCTRLPImageCollectionEntry()
{
    FreeFonts();
    ReleaseImages();
}

void COCTRLPImageCollectionEntry::ResetFonts()
{
    // The fonts were fitted to a text and a rectangle, and drawing reuses them without checking
    // either. Drop them after a change of caption or cell size, or the text keeps its old size.
    captionFont.reset();
    noImageFont.reset();
}

void COCTRLPImageCollectionEntry::FreeFonts()
{
    captionFont.reset();
    noImageFont.reset();
}

void COCTRLPImageCollectionEntry::ReleaseImages()
{
    // ownsImages must still describe the present images here, so callers change it afterwards. An
    // owned sequence must hold each pointer once, as every member is deleted.
    if (ownsImages)
        delete image;
    image = nullptr;
    // Deleted whatever ownsImages says, because ChooseImage makes this copy for the entry itself.
    delete reducedCopy;
    reducedCopy = nullptr;
    if (ownsImages) {
        for (COIPImage* member : sequence)
            delete member;
    }
    sequence.clear();
    sequencePosition = 0.0;
}

BOOL COCTRLPImageCollectionEntry::IsSequence() const { return !sequence.empty(); }

BOOL COCTRLPImageCollectionEntry::HasImage() const { return image != nullptr || !sequence.empty(); }

CRect COCTRLPImageCollectionEntry::GetPictureArea() const
{
    CRect area = cellRect;
    area.bottom = cellRect.top + static_cast<int>(cellRect.Height() * 0.8);
    return area;
}

CRect COCTRLPImageCollectionEntry::GetCaptionBand() const
{
    CRect band = cellRect;
    // Both shares are cut to whole pixels, so band and picture do not overlap. A height of 100
    // gives 80 and 20; 99 gives 79 and 19, with one row left between them.
    band.top = cellRect.bottom - static_cast<int>(cellRect.Height() * 0.2);
    return band;
}

const COIPImage* COCTRLPImageCollectionEntry::ChooseImage(int targetWidth, int targetHeight, BOOL useReducedCopies,
                                                           int reducedSize)
{
    if (image == nullptr)
        return nullptr;
    if (!useReducedCopies)
        return image;
    if (reducedCopy == nullptr)
        reducedCopy = OIPCreateReducedCopy(image, static_cast<uint32_t>(std::max(0, reducedSize)));
    // When no copy can be made, the full image is used, and the next call tries again because the
    // pointer is still null.
    if (reducedCopy == nullptr)
        return image;
    // The copy may be stretched up to three times, and one side is enough to pass. A 100 by 50
    // copy serves a 300 by 200 target, but not 301 by 200, where 300 < 301 and 150 < 200. The
    // 64-bit product cannot overflow.
    const bool copyLargeEnough = static_cast<int64_t>(reducedCopy->GetWidth()) * 3 >= targetWidth ||
                                 static_cast<int64_t>(reducedCopy->GetHeight()) * 3 >= targetHeight;
    return copyLargeEnough ? reducedCopy : image;
}

const COIPImage* COCTRLPImageCollectionEntry::NextSequenceImage(int animationInterval, int animationCycle)
{
    if (sequence.empty())
        return nullptr;
    const auto count = static_cast<double>(sequence.size());
    // Rounds the fractional position to the nearest image. With ten images, position 9.5 would
    // give 10, so the result is held at 9.
    const size_t index = std::min(static_cast<size_t>(sequencePosition + 0.5), sequence.size() - 1);
    // Spreads one pass over animationCycle: ten images at interval 100 and cycle 2000 move 0.5 per
    // draw, giving indexes 0, 1, 1, 2. A cycle of 0 or less moves one image per draw.
    const double step = animationCycle > 0 ? count * animationInterval / animationCycle : 1.0;
    sequencePosition += step;
    if (sequencePosition >= count)
        sequencePosition = 0.0;
    return sequence[index];
}

void COCTRLPImageCollectionEntry::Draw(CDC* dc, int animationInterval, int animationCycle, BOOL useReducedCopies,
                                       int reducedSize)
{
    if (dc == nullptr || cellRect.IsRectEmpty())
        return;
    const bool enabled = owner == nullptr || !owner->GetSafeHwnd() || owner->IsWindowEnabled();
    const CRect area = GetPictureArea();
    if (HasImage())
        DrawPicture(dc, area, animationInterval, animationCycle, useReducedCopies, reducedSize, enabled);
    else
        DrawNoImageText(dc, area, enabled);
    // Frames come after the picture so that they lie on top of it.
    DrawFrames(dc, area, enabled);
    DrawCaption(dc, GetCaptionBand(), enabled);
}

void COCTRLPImageCollectionEntry::DrawPicture(CDC* dc, const CRect& area, int interval, int cycle, BOOL useReduced,
                                              int reducedSize, bool enabled)
{
    CRect target = area;
    target.DeflateRect(5, 5);
    if (target.IsRectEmpty())
        return;
    const COIPImage* picture = IsSequence() ? NextSequenceImage(interval, cycle)
                                            : ChooseImage(target.Width(), target.Height(), useReduced, reducedSize);
    // Tested after the picture is chosen, so a sequence keeps moving while disabled. A disabled
    // cell shows its frames but no picture.
    if (!enabled || picture == nullptr || !picture->IsValid() || picture->GetWidth() == 0 ||
        picture->GetHeight() == 0)
        return;
    const int saved = dc->SaveDC();
    CRgn clip;
    RoundRegion(clip, target);
    dc->SelectClipRgn(&clip, RGN_AND);
    // The smaller ratio keeps the proportions and fits both sides: a 200 by 100 picture in a 100
    // by 100 target gets 0.5 and is drawn 100 by 50, 25 rows down. Small pictures are enlarged.
    const double scale = std::min(static_cast<double>(target.Width()) / picture->GetWidth(),
                                  static_cast<double>(target.Height()) / picture->GetHeight());
    const int width = static_cast<int>(picture->GetWidth() * scale);
    const int height = static_cast<int>(picture->GetHeight() * scale);
    const int x = target.left + (target.Width() - width) / 2;
    const int y = target.top + (target.Height() - height) / 2;
    dc->SetStretchBltMode(HALFTONE);
    // GDI requires the brush origin to be set after choosing HALFTONE, or brush patterns can be
    // misaligned.
    dc->SetBrushOrg(0, 0);
    picture->StretchBlt(dc, x, y, width, height, 0, 0, static_cast<int>(picture->GetWidth()),
                        static_cast<int>(picture->GetHeight()));
    dc->RestoreDC(saved);
}

void COCTRLPImageCollectionEntry::DrawNoImageText(CDC* dc, const CRect& area, bool enabled)
{
    CRect target = area;
    target.DeflateRect(10, 10);
    if (target.IsRectEmpty())
        return;
    const CString text = OSPTranslate("<No Image>");
    if (!noImageFont)
        noImageFont = OCTRLPFitCollectionFont(dc, target, text, 600, TRUE);
    const int saved = dc->SaveDC();
    CRgn clip;
    RoundRegion(clip, target);
    dc->SelectClipRgn(&clip, RGN_AND);
    dc->SetBkMode(TRANSPARENT);
    if (enabled) {
        const COLORREF shadow = owner ? owner->noImageShadowColor : RGB(128, 128, 128);
        // OSP_NO_COLOR turns the shadow off. Otherwise it is drawn first, two pixels down and
        // right, so that the text covers it.
        if (shadow != OSP_NO_COLOR) {
            CRect shifted = target;
            shifted.OffsetRect(2, 2);
            dc->SetTextColor(shadow);
            OSPDrawTextAligned(dc, noImageFont.get(), shifted, text, TRUE, TRUE);
        }
        const COLORREF normal = owner ? owner->noImageColor : RGB(255, 255, 0);
        const COLORREF chosen = owner ? owner->selectedNoImageColor : RGB(0, 0, 255);
        dc->SetTextColor(selected ? chosen : normal);
    } else {
        dc->SetTextColor(GetSysColor(COLOR_BTNFACE));
    }
    OSPDrawTextAligned(dc, noImageFont.get(), target, text, TRUE, TRUE);
    dc->RestoreDC(saved);
}

void COCTRLPImageCollectionEntry::DrawFrames(CDC* dc, const CRect& rect, bool enabled)
{
    const COLORREF shadow = owner ? owner->frameShadowColor : RGB(128, 128, 128);
    // The shadow frame starts two pixels in from the top left and the main frame ends two short of
    // the bottom right, so both stay inside rect, with the main frame on top.
    if (shadow != OSP_NO_COLOR)
        RoundFrame(dc, CRect(rect.left + 2, rect.top + 2, rect.right, rect.bottom), shadow);
    COLORREF color = GetSysColor(COLOR_BTNFACE);
    if (enabled)
        color = selected ? (owner ? owner->selectedFrameColor : RGB(0, 0, 255))
                         : (owner ? owner->frameColor : RGB(255, 255, 255));
    RoundFrame(dc, CRect(rect.left, rect.top, rect.right - 2, rect.bottom - 2), color);
}

void COCTRLPImageCollectionEntry::DrawCaption(CDC* dc, const CRect& band, bool enabled)
{
    if (band.IsRectEmpty())
        return;
    const COLORREF bandColor = owner ? owner->captionBandColor : RGB(255, 255, 255);
    if (bandColor != OSP_NO_COLOR) {
        CRgn region;
        RoundRegion(region, band);
        CBrush brush;
        brush.CreateSolidBrush(bandColor);
        dc->FillRgn(&region, &brush);
    }
    // Follows the fill, which would otherwise cover the frames.
    DrawFrames(dc, band, enabled);
    CRect text = band;
    text.DeflateRect(10, 3);
    if (caption.IsEmpty() || text.IsRectEmpty())
        return;
    // The band holds one line: fitted on one line, a caption of several
    // words is not shrunk for the lines a wrap at the measuring size gives.
    if (!captionFont)
        captionFont = OCTRLPFitCollectionFont(dc, text, caption, 160, FALSE);
    const int saved = dc->SaveDC();
    CRgn clip;
    RoundRegion(clip, band);
    dc->SelectClipRgn(&clip, RGN_AND);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(enabled ? (owner ? owner->captionColor : RGB(0, 0, 0)) : GetSysColor(COLOR_BTNFACE));
    OSPDrawTextAligned(dc, captionFont.get(), text, caption, TRUE, TRUE);
    dc->RestoreDC(saved);
}

COSPImageList* COCTRLPImageCollectionEntry::CreateDragImage(CPoint* hotSpot)
{
    const COIPImage* source = image;
    // Uses the rounding of NextSequenceImage without moving the position, so starting a drag does
    // not advance the animation.
    if (source == nullptr && !sequence.empty())
        source = sequence[std::min(static_cast<size_t>(sequencePosition + 0.5), sequence.size() - 1)];
    if (source == nullptr || !source->IsValid())
        return nullptr;
    std::unique_ptr<COIPImage> reduced(OIPCreateReducedCopy(source, kDragSide));
    if (!reduced || !reduced->IsValid())
        return nullptr;
    CBitmap bitmap;
    if (!bitmap.CreateFromImage(OIPImageToQImage(*reduced).convertToFormat(QImage::Format_RGB32)))
        return nullptr;
    const int width = static_cast<int>(reduced->GetWidth()), height = static_cast<int>(reduced->GetHeight());
    auto list = std::make_unique<COSPImageList>();
    const UINT depth = source->GetBitsPerPixel() == 24 ? OSP_ILC_COLOR24 : OSP_ILC_COLOR8;
    // CLR_NONE means no colour is treated as transparent, so the whole picture is dragged as a
    // solid rectangle. A negative result from Add means failure.
    if (!list->Create(width, height, depth, 1, 1) || list->Add(&bitmap, CLR_NONE) < 0)
        return nullptr;
    // Written on success alone; the null returns above leave the caller's point unchanged.
    if (hotSpot != nullptr)
        *hotSpot = CPoint(width / 2, height / 2);
    // Ownership passes to the caller, who must delete the list.
    return list.release();
}

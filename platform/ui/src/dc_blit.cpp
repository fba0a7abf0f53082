/*
 * Copies, stretches and combines pixel rectangles into a device context, from another context, a
 * picture or the brush. BitBlt, PatBlt, StretchBlt and StretchImage lead to StretchFrom, which
 * works in device pixels: it reads the source, mirrors it, scales it to the destination size and
 * adapts it to or from monochrome, then builds the brush pattern. A plain copy onto a colour
 * surface is painted through PaintDirect; other operations run pixel by pixel in Blend.
 * WriteOwnPixels stands apart and lends the surface memory itself to a callback.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "dc_impl.h"
#include "dib_surface.h"
#include "gdi_raster_ops.h"

using qm::ui::kBitmap;
using qm::ui::kBrush;

// src and pattern, where given, must be 32-bit images of dest's size, because rows and columns are
// read relative to dest's corner without a bounds check. StretchFrom prepares them that way.
void CDC::Impl::Blend(const QRect& dest, const QImage* src, const QImage* pattern, DWORD rop) const
{
    qm::ui::DibAccess section(SelectedBitmap(), true);
    if (QPainter* page = PagePainter()) {
        // Paper takes no raster operations: the source, or else the pattern, is copied.
        const QImage* what = src ? src : pattern;
        if (what) {
            page->save();
            page->setClipRegion(Visible());
            page->drawImage(dest.topLeft(), *what);
            page->restore();
            NoteDrawn();
        }
        return;
    }
    QImage* img = Surface();
    if (!img)
        return;
    const unsigned table = qm::ui::RopTable(rop);
    const bool mono = SurfaceIsMono();
    NoteDrawn();
    // Cutting dest by the visible area keeps both indexes in range: with dest.left() at 10, a
    // visible x of 12 reads column 2 of the source and pattern.
    for (const QRect& r : Visible().intersected(dest)) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
            const QRgb* s = src ? reinterpret_cast<const QRgb*>(src->constScanLine(y - dest.top())) : nullptr;
            const QRgb* p = pattern ? reinterpret_cast<const QRgb*>(pattern->constScanLine(y - dest.top())) : nullptr;
            for (int x = r.left(); x <= r.right(); ++x) {
                const int i = x - dest.left();
                // The alpha byte is masked off so that the operation sees colour bits only. A
                // missing operand counts as 0.
                uint32_t v = qm::ui::Rop3(table, p ? p[i] & 0xFFFFFFu : 0, s ? s[i] & 0xFFFFFFu : 0, line[x] & 0xFFFFFFu);
                // A monochrome surface is held as 32-bit pixels too, so the result is forced back
                // to pure black or white: 0x808080 has grey 128 and turns white, 0x7F7F7F has 127
                // and turns black.
                if (mono)
                    v = qGray(v | 0xFF000000u) >= 128 ? 0xFFFFFFu : 0;
                line[x] = 0xFF000000u | v;
            }
        }
    }
}

namespace {

// Source pixels as the destination sees them: a monochrome source becomes
// the destination's text colour (black) and background colour (white); a
// colour source drawn into a monochrome one becomes white where it has the
// source's background colour and black elsewhere.
QImage ConvertSource(QImage pixels, bool srcMono, COLORREF srcBk, bool destMono, COLORREF destText, COLORREF destBk)
{
    if (srcMono == destMono)
        return pixels;
    const QRgb bkKey = qm::ui::ToQRgb(srcBk) & 0xFFFFFFu;
    const QRgb text = qm::ui::ToQRgb(destText);
    const QRgb bk = qm::ui::ToQRgb(destBk);
    for (int y = 0; y < pixels.height(); ++y) {
        // pixels is an own copy, and QImage detaches shared data on a non-const scanLine, so the
        // caller's image keeps its colours.
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (srcMono)
                line[x] = (line[x] & 0xFFFFFFu) ? bk : text;
            else
                line[x] = (line[x] & 0xFFFFFFu) == bkKey ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
    }
    return pixels;
}

// The device pixels between two corners; a negative extent mirrors, and then
// the first corner's pixel is the last one covered.
QRect Span(QPointF a, QPointF b)
{
    // Going from 4 to 10 covers pixels 4 to 9. Going from 10 to 4 gives lo 5 and hi 11, so pixels
    // 5 to 10: again six, with pixel 10 included. Equal ends give an empty range.
    auto range = [](double from, double to, int& lo, int& hi) {
        int f = static_cast<int>(std::lround(from));
        int t = static_cast<int>(std::lround(to));
        if (t >= f) {
            lo = f;
            hi = t;
        } else {
            lo = t + 1;
            hi = f + 1;
        }
    };
    int l, r, t, btm;
    range(a.x(), b.x(), l, r);
    range(a.y(), b.y(), t, btm);
    return QRect(l, t, r - l, btm - t);
}

// A large reduction averaged over whole blocks first (a factor of two or more
// on both axes): the smooth scaling after it has only the rest to do, and the
// result is the same area average, much sooner.
QImage BoxReduce(const QImage& source, const QSize& target)
{
    // The smaller axis ratio decides, so neither axis drops below the target: 1000 x 600 for a
    // target of 300 x 250 gives min(3, 2) = 2 and an image of 500 x 300.
    const int factor = std::min(source.width() / std::max(1, target.width()),
                                source.height() / std::max(1, target.height()));
    if (factor < 2)
        return source;
    const int width = source.width() / factor;
    const int height = source.height() / factor;
    QImage out(width, height, QImage::Format_RGB32);
    // QImage is null when its memory can't be allocated; the unreduced source then leaves all the
    // work to the later scaling.
    if (out.isNull())
        return source;
    const int area = factor * factor;
    // Three channel sums for each output column, cleared and used again for each row of blocks.
    // The source is walked row by row.
    std::vector<uint32_t> sums(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < factor; ++dy) {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y * factor + dy));
            for (int x = 0; x < width; ++x) {
                uint32_t* sum = &sums[static_cast<size_t>(x) * 3];
                const QRgb* block = in + x * factor;
                for (int dx = 0; dx < factor; ++dx) {
                    sum[0] += qRed(block[dx]);
                    sum[1] += qGreen(block[dx]);
                    sum[2] += qBlue(block[dx]);
                }
            }
        }
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint32_t* sum = &sums[static_cast<size_t>(x) * 3];
            // Adding half the area rounds to nearest: with factor 2, a sum of 6 gives (6 + 2) / 4
            // = 2 and a sum of 5 gives 1.
            o[x] = qRgb(int((sum[0] + area / 2) / area), int((sum[1] + area / 2) / area),
                        int((sum[2] + area / 2) / area));
        }
    }
    return out;
}

// The source pixels of a device rectangle. A section that is not drawn in
// place is read straight from its bits, only the part wanted.
QImage SourcePixels(const CDC::Impl& sd, const QRect& from)
{
    // The direct read is taken only while no access to the section is open (dibAccessDepth is 0).
    // Otherwise the pixels come from Surface(), which must not be null; StretchFrom checks that
    // beforehand.
    const auto& bitmap = sd.s.objects[kBitmap];
    if (!sd.attached && bitmap && bitmap->dib && !bitmap->dibInPlace && bitmap->dibAccessDepth == 0) {
        const qm::platform::DibSection& dib = *bitmap->dib;
        return qm::ui::DibPixelsToImage(dib.info, dib.colors, dib.colorCount, dib.bits, dib.stride, from);
    }
    // Pixels outside the source image read as black.
    return sd.Surface()->copy(from).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                     DWORD rop)
{
    return m_impl->StretchFrom(x, y, width, height, src ? src->m_impl.get() : nullptr, nullptr, false, xSrc, ySrc,
                               srcWidth, srcHeight, rop);
}

// Works only where a pixel of the caller is exactly one pixel of the surface. FALSE means that
// write was not called and nothing has changed, so the caller can draw another way. The callback
// must stay within width x height pixels of four bytes each and store them opaque.
BOOL CDC::WriteOwnPixels(int x, int y, int width, int height,
                         const std::function<void(uint8_t* firstRow, size_t rowBytes)>& write)
{
    Impl& d = *m_impl;
    if (width <= 0 || height <= 0)
        return FALSE;
    qm::ui::DibAccess section(d.SelectedBitmap(), true);
    QImage* img = d.Surface();
    if (!img || d.SurfaceIsMono() ||
        (img->format() != QImage::Format_RGB32 && img->format() != QImage::Format_ARGB32_Premultiplied &&
         img->format() != QImage::Format_ARGB32))
        return FALSE;
    const QPointF a = d.ToDeviceF(x, y);
    const QPointF b = d.ToDeviceF(static_cast<double>(x) + width, static_cast<double>(y) + height);
    // Rules out scaling, mirroring and fractional positions: at a scale of 1.5 a width of 100
    // spans 150 device pixels and is refused.
    if (b.x() - a.x() != width || b.y() - a.y() != height || a.x() != std::floor(a.x()) ||
        a.y() != std::floor(a.y()))
        return FALSE;
    const QRect dest(static_cast<int>(a.x()), static_cast<int>(a.y()), width, height);
    // Writes through a raw pointer can't be clipped, so the whole rectangle has to lie inside both
    // the image and the clip region.
    if (!img->rect().contains(dest) || (d.s.clip && !QRegion(dest).subtracted(*d.s.clip).isEmpty()))
        return FALSE;
    // Opaque pixels are the same bytes in each of the three formats.
    uint8_t* bits = img->bits();
    if (!bits)
        return FALSE;
    const auto rowBytes = static_cast<size_t>(img->bytesPerLine());
    // With left 3, top 2 and rows of 400 bytes, the first pixel is at offset 2 * 400 + 3 * 4 =
    // 812. Later rows follow at steps of rowBytes, not of width * 4.
    write(bits + static_cast<size_t>(dest.top()) * rowBytes + static_cast<size_t>(dest.left()) * 4, rowBytes);
    d.NoteDrawn();
    return TRUE;
}

BOOL CDC::StretchImage(int x, int y, int width, int height, const QImage& source, BOOL sourceMono, DWORD rop)
{
    if (source.isNull())
        return FALSE;
    return m_impl->StretchFrom(x, y, width, height, nullptr, &source, sourceMono, 0, 0, source.width(),
                               source.height(), rop);
}

// Takes picture before src when both are given. Either may be null as long as the raster operation
// needs no source.
BOOL CDC::Impl::StretchFrom(int x, int y, int width, int height, const Impl* src, const QImage* picture,
                            bool pictureMono, int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop)
{
    Impl& d = *this;
    // Opened before Surface() is asked for and held until the return, so it also spans the reading
    // of the source and the nested access in Blend.
    qm::ui::DibAccess section(SelectedBitmap(), true);
    QImage* img = d.Surface();
    if (!img && !d.PagePainter())
        return FALSE;
    const unsigned table = qm::ui::RopTable(rop);
    const bool usesSource = qm::ui::RopUsesSource(table);
    const bool usesPattern = qm::ui::RopUsesPattern(table);

    QPointF a = d.ToDeviceF(x, y);
    QPointF b = d.ToDeviceF(static_cast<double>(x) + width, static_cast<double>(y) + height);
    const QRect dest = Span(a, b);
    // A zero extent is a success that draws nothing, even if the source is unusable.
    if (dest.isEmpty())
        return TRUE;
    const bool flipX = (b.x() < a.x());
    const bool flipY = (b.y() < a.y());

    QImage source;
    if (usesSource) {
        if (picture) {
            source = picture->convertToFormat(QImage::Format_RGB32);
        } else if (!src || !src->Surface()) {
            return FALSE;
        }
        // With a picture, sd is bound to this context only because a reference needs a target; the
        // picture's own values are used instead.
        const Impl& sd = picture ? *this : *src;
        QPointF sa = picture ? QPointF(0, 0) : sd.ToDeviceF(xSrc, ySrc);
        QPointF sb = picture ? QPointF(srcWidth, srcHeight)
                             : sd.ToDeviceF(static_cast<double>(xSrc) + srcWidth, static_cast<double>(ySrc) + srcHeight);
        const QRect from = Span(sa, sb);
        if (from.isEmpty())
            return TRUE;
        if (!picture)
            source = SourcePixels(sd, from);
        // Two flips cancel out: a width of -50 on both sides copies unmirrored, a negative width
        // on just one side mirrors.
        bool mirrorX = flipX != (sb.x() < sa.x());
        bool mirrorY = flipY != (sb.y() < sa.y());
        if (mirrorX || mirrorY)
            source = source.mirrored(mirrorX, mirrorY);
        if (source.size() != dest.size()) {
            Qt::TransformationMode mode =
                d.s.stretchMode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation;
            if (mode == Qt::SmoothTransformation)
                source = BoxReduce(source, dest.size());
            // Smooth scaling may return another pixel format, while the later steps expect RGB32.
            source = source.scaled(dest.size(), Qt::IgnoreAspectRatio, mode).convertToFormat(QImage::Format_RGB32);
        }
        const bool sourceMono = picture ? pictureMono : sd.SurfaceIsMono();
        const COLORREF sourceBk = picture ? RGB(255, 255, 255) : sd.s.bk;
        // Converting after the scaling leaves just the two replacement colours, with no blends
        // between them.
        source = ConvertSource(std::move(source), sourceMono, sourceBk, d.SurfaceIsMono(), d.s.text, d.s.bk);
    }

    QImage pattern;
    if (usesPattern) {
        pattern = QImage(dest.size(), QImage::Format_RGB32);
        // The background colour shows through the gaps of a hatch, and is the entire pattern when
        // there is no brush or a BS_NULL one.
        pattern.fill(qm::ui::ToQColor(d.s.bk));
        const auto* brush = d.s.objects[kBrush].get();
        if (brush && brush->brushStyle != BS_NULL) {
            QPainter p(&pattern);
            // The brush pattern stays aligned to the brush origin of the device.
            p.setBrushOrigin(d.s.brushOrg.x - dest.left(), d.s.brushOrg.y - dest.top());
            p.fillRect(pattern.rect(), d.MakeBrush(brush));
        }
    }

    // A monochrome surface is left to Blend, which reduces the result to black and white.
    if (rop == SRCCOPY && !d.SurfaceIsMono()) {
        // The common copy goes through QPainter, which keeps large images fast.
        d.PaintDirect([&](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(dest.topLeft(), source);
        });
        return TRUE;
    }
    d.Blend(dest, usesSource ? &source : nullptr, usesPattern ? &pattern : nullptr, rop);
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    // A source is ignored when the operation doesn't use it. A missing one with SRCCOPY ends in
    // PatBlt, which refuses it with FALSE.
    if (!src || !qm::ui::RopUsesSource(qm::ui::RopTable(rop)))
        return PatBlt(x, y, width, height, rop);
    // The source counts the same number of device pixels.
    SIZE extent{width, height};
    // Through device pixels into source units: 10 units at 2 pixels each are 20 pixels, which are
    // 20 units in a source at 1 pixel each.
    LPtoDP(&extent);
    src->DPtoLP(&extent);
    int sw = width < 0 ? -extent.cx : extent.cx;
    int sh = height < 0 ? -extent.cy : extent.cy;
    return StretchBlt(x, y, width, height, src, xSrc, ySrc, sw, sh, rop);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    // There is no source to read here, so an operation that needs one fails before anything is
    // drawn.
    if (qm::ui::RopUsesSource(qm::ui::RopTable(rop)))
        return FALSE;
    return StretchBlt(x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

#include "annotations/label_object.h"

#include <unistd.h>

#include <QImage>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <unordered_map>
#include <vector>

#include "annotations/label_pen.h"
#include "annotations/label_view.h"
#include "burn_canvas.h"
#include "burn_spans.h"
#include "imaging/image.h"
#include "imaging/paste.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/drawn_spans.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/win_messages.h"
#include "platform/ui/wnd.h"

namespace {

// Live labels by serial: the notifications carry serials, so a receiver
// that comes late finds nothing instead of a freed label.
std::unordered_map<uint32_t, CLabelObject*>& LiveLabels()
{
    static std::unordered_map<uint32_t, CLabelObject*> labels;
    return labels;
}

uint32_t NextSerial()
{
    static uint32_t next = 0;
    return ++next;
}

void PostToMainWindow(UINT message, uint32_t serial)
{
    CWnd* main = AfxGetMainWnd();
    if (main != nullptr && main->GetSafeHwnd() != nullptr)
        ::PostMessage(main->GetSafeHwnd(), message, 0, static_cast<LPARAM>(serial));
}

void Report(OSPPositionCallback progress, double position)
{
    if (progress != nullptr)
        progress(position);
}

}  // namespace

bool IsLabelKindBit(uint32_t kind)
{
    return kind != 0 && kind <= 0x8000u && (kind & (kind - 1)) == 0;
}

namespace {

int DeviceFrom(double scaled, int offset)
{
    scaled = std::trunc(scaled);
    if (!std::isfinite(scaled))
        scaled = 0;
    scaled = std::clamp(scaled, -double(kLabelDeviceLimit), double(kLabelDeviceLimit));
    const int64_t device = static_cast<int64_t>(scaled) + offset;
    return static_cast<int>(std::clamp<int64_t>(device, -kLabelDeviceLimit, kLabelDeviceLimit));
}

}  // namespace

int LabelDeviceCoordinate(double value, double zoom, int offset)
{
    return DeviceFrom(value * zoom, offset);
}

int RoundedDevice(int value, double zoom, int offset)
{
    return DeviceFrom(zoom * value + 0.5, offset);
}

int LabelPenWidth(double zoom, uint32_t penSize)
{
    const double width = std::trunc(zoom * static_cast<double>(penSize));
    if (!(width > 0))
        return 0;
    return static_cast<int>(std::min(width, 32767.0));
}

CLabelObject::CLabelObject(uint32_t kind) : m_serial(NextSerial())
{
    ClearHandles();
    m_record.kind = kind;
    LiveLabels()[m_serial] = this;
}

CLabelObject::~CLabelObject()
{
    LiveLabels().erase(m_serial);
}

CLabelObject* FindLabelBySerial(uint32_t serial)
{
    const auto found = LiveLabels().find(serial);
    return found == LiveLabels().end() ? nullptr : found->second;
}

void DeleteLabelObject(CLabelObject* label)
{
    if (label != nullptr && IsLabelKindBit(label->GetKind()))
        delete label;
}

void CLabelObject::InitFromDefaults(uint32_t kind, const LabelCommonRecord& defaults)
{
    m_record.signature = kLabelCommonSignature;
    m_record.version = kLabelRecordVersion;
    m_record.x = 0;
    m_record.y = 0;
    m_record.kind = kind;
    m_record.colorScheme = defaults.colorScheme;
    m_record.watermarkLevel = defaults.watermarkLevel;
    m_record.color = defaults.color;
    m_record.penSize = defaults.penSize;
    m_record.freeze = defaults.freeze;
    m_record.reserved = 0;
    m_selected = m_changed = m_moving = m_scaling = FALSE;
    UpdateHandles();
}

void CLabelObject::SetSelected(BOOL selected)
{
    m_selected = selected;
    UpdateHandles();
    if (selected)
        PostToMainWindow(kLabelSelectedMessage, m_serial);
}

void CLabelObject::SetChanged(BOOL changed)
{
    m_changed = changed;
    if (changed)
        PostToMainWindow(kLabelChangedMessage, m_serial);
}

LabelRecordBuffer CLabelObject::GetRecord(int& size) const
{
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[sizeof(LabelCommonRecord)]);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer.get(), &m_record, sizeof m_record);
    size = sizeof m_record;
    return buffer;
}

int CLabelObject::SetCommonRecord(const BYTE* data, int size)
{
    if (data == nullptr || size < static_cast<int>(sizeof(LabelCommonRecord)))
        return -1;
    LabelCommonRecord record;
    std::memcpy(&record, data, sizeof record);
    if (record.signature != kLabelCommonSignature || record.version != kLabelRecordVersion)
        return -1;
    m_record = record;
    return sizeof record;
}

int CLabelObject::SetRecord(const BYTE* data, int size)
{
    return SetCommonRecord(data, size);
}

BOOL CLabelObject::SupportsInvertedDrawing() const
{
    return FALSE;
}

void CLabelObject::ClearHandles()
{
    for (RECT& handle : m_handles)
        handle = RECT{0, 0, 0, 0};
}

RECT CLabelObject::HandleAround(int x, int y)
{
    // Held within the coordinate range: a point from a record may sit at its end.
    const auto side = [](int v, int d) {
        return static_cast<LONG>(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
    };
    return RECT{side(x, -4), side(y, -4), side(x, 4), side(y, 4)};
}

void CLabelObject::UpdateHandles()
{
    for (int i = 0; i < 4; ++i)
        m_handles[i] = RECT{0, 0, 0, 0};
    if (!m_selected)
        return;
    const CRect bounds = GetBounds();
    m_handles[0] = HandleAround(bounds.left, bounds.top);
    m_handles[1] = HandleAround(bounds.right, bounds.top);
    m_handles[2] = HandleAround(bounds.right, bounds.bottom);
    m_handles[3] = HandleAround(bounds.left, bounds.bottom);
}

void CLabelObject::Offset(CPoint delta)
{
    m_record.x += delta.x;
    m_record.y += delta.y;
    UpdateHandles();
}

BOOL CLabelObject::HitTestHandles(CPoint point) const
{
    if (!m_selected)
        return FALSE;
    for (int i = 0; i < 4; ++i)
        if (CRect(m_handles[i]).PtInRect(point))
            return TRUE;
    return FALSE;
}

BOOL CLabelObject::OnLButtonDblClk(CWnd* view, UINT, int x, int y)
{
    if (!HitTest(CPoint(x, y), nullptr))
        return FALSE;
    return EditProperties(GetViewImage(view));
}

BOOL CLabelObject::OnRButtonDown(CWnd*, UINT, int, int)
{
    return FALSE;
}

BOOL CLabelObject::OnRButtonUp(CWnd*, UINT, int, int)
{
    return FALSE;
}

BOOL CLabelObject::OnRButtonDblClk(CWnd*, UINT, int, int)
{
    return FALSE;
}

BOOL CLabelObject::OnKeyDown(CWnd*, UINT, UINT, UINT)
{
    return FALSE;
}

BOOL CLabelObject::SetCursorAt(CPoint point)
{
    if (!m_selected)
        return FALSE;
    for (int i = 0; i < 4; ++i) {
        if (CRect(m_handles[i]).PtInRect(point)) {
            ::SetCursor(::LoadCursor(nullptr, (i % 2) == 0 ? IDC_SIZENWSE : IDC_SIZENESW));
            return TRUE;
        }
    }
    return FALSE;
}

CRect CLabelObject::GetBounds() const
{
    return CRect(m_record.x, m_record.y, m_record.x, m_record.y);
}

BOOL CLabelObject::EditProperties(const COIPImage* image)
{
    return ShowProperties(image);
}

void CLabelObject::DrawHandlesInverted(CDC* dc, int dx, int dy, double zoom)
{
    if (!m_selected || dc == nullptr)
        return;
    for (int i = 0; i < 4; ++i) {
        const RECT& h = m_handles[i];
        CRect rounded(RoundedDevice(h.left, zoom, dx), RoundedDevice(h.top, zoom, dy), RoundedDevice(h.right, zoom, dx),
                      RoundedDevice(h.bottom, zoom, dy));
        dc->InvertRect(&rounded);
    }
}

void CLabelObject::RenderIntoImage(COIPImage** image, CPalette* palette, OSPPositionCallback progress)
{
    if (m_record.colorScheme == kLabelSchemeWatermark)
        RenderWatermark(image, progress);
    else if (m_record.colorScheme == kLabelSchemeXor && SupportsInvertedDrawing())
        RenderInverted(image, progress);
    else
        RenderNormal(image, palette, progress);
}

namespace {

// Rows are passed over in blocks of this many pixels (one cache line), of a
// fixed count so that the compiler makes each block a few vector steps.
constexpr int kBlockPixels = 16;

bool BlockChanged(const QRgb* __restrict now, const QRgb* __restrict was)
{
    QRgb any = 0;
    for (int k = 0; k < kBlockPixels; ++k)
        any |= now[k] ^ was[k];
    return (any & 0xFFFFFFu) != 0;
}

// The first column from x on where the rows differ in colour, or `columns`.
int NextChange(const QRgb* now, const QRgb* was, int x, int columns)
{
    for (; x + kBlockPixels <= columns; x += kBlockPixels)
        if (BlockChanged(now + x, was + x))
            break;
    for (; x < columns; ++x)
        if (((now[x] ^ was[x]) & 0xFFFFFFu) != 0)
            return x;
    return columns;
}

// How many rows ahead of the one a burn writes it asks for the image's
// memory: a label's pixels lie scattered over rows the image's last copy
// left out of the caches, and waiting for each cache line in turn would
// cost the burn more than all its drawing.
constexpr int kRowsAhead = 4;

// Asks for the cache lines of an image row under the blocks of a canvas
// row that `marked` says the burn will write.
template <class Marked>
void PrefetchMarkedBlocks(const QRgb* canvasRow, const BYTE* imageRow, size_t bytesPerPixel, int columns,
                          const Marked& marked)
{
    int x = 0;
    for (; x + kBlockPixels <= columns; x += kBlockPixels)
        if (marked(canvasRow + x)) {
            const BYTE* from = imageRow + size_t(x) * bytesPerPixel;
            __builtin_prefetch(from, 1);
            __builtin_prefetch(from + kBlockPixels * bytesPerPixel - 1, 1);
        }
    if (x < columns)
        __builtin_prefetch(imageRow + size_t(x) * bytesPerPixel, 1);
}

// Sets a block of the canvas back to zero. Stored as vectors: the compiler
// makes a memset of so few bytes a string store, whose start costs more
// than the block.
void ClearBlock(QRgb* drawn)
{
#ifdef __SSE2__
    for (int k = 0; k < kBlockPixels; k += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(drawn + k), _mm_setzero_si128());
#else
    std::memset(drawn, 0, kBlockPixels * sizeof(QRgb));
#endif
}

bool BlockNotZero(const QRgb* __restrict row)
{
    QRgb any = 0;
    for (int k = 0; k < kBlockPixels; ++k)
        any |= row[k];
    return any != 0;
}

// Takes the next run of marked blocks from a row's marks: the columns
// [from, to), cut to the canvas.
bool NextMarkedRun(uint64_t& marks, int blockWidth, int columns, int& from, int& to)
{
    if (marks == 0)
        return false;
    const int first = __builtin_ctzll(marks);
    const uint64_t fromFirst = marks >> first;
    const int count = ~fromFirst == 0 ? 64 - first : __builtin_ctzll(~fromFirst);
    marks = count + first >= 64 ? 0 : marks & ~(((uint64_t(1) << count) - 1) << first);
    from = first * blockWidth;
    to = std::min((first + count) * blockWidth, columns);
    return from < to;
}

// Asks for the image's cache lines under the marked runs of a row.
void PrefetchMarkedRuns(const CDrawnSpans& spans, int y, const QRgb* canvasRow, const BYTE* imageRow,
                        size_t bytesPerPixel, int columns)
{
    uint64_t marks = spans.Row(y);
    int from = 0;
    int to = 0;
    while (NextMarkedRun(marks, spans.BlockWidth(), columns, from, to))
        PrefetchMarkedBlocks(canvasRow + from, imageRow + size_t(from) * bytesPerPixel, bytesPerPixel, to - from,
                             BlockNotZero);
}

// Blue-green-red bytes as opaque pixels, four at a time through three
// little-endian words (a pixel's bytes are already in QRgb order).
void ShowBgrRow(const BYTE* __restrict bgr, QRgb* __restrict drawn, int columns)
{
    int x = 0;
    for (; x + 4 <= columns; x += 4, bgr += 12) {
        uint32_t w[3];
        std::memcpy(w, bgr, sizeof w);
        drawn[x] = 0xFF000000u | (w[0] & 0xFFFFFFu);
        drawn[x + 1] = 0xFF000000u | (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8);
        drawn[x + 2] = 0xFF000000u | (w[1] >> 16) | ((w[2] & 0xFFu) << 16);
        drawn[x + 3] = 0xFF000000u | (w[2] >> 8);
    }
    for (; x < columns; ++x, bgr += 3)
        drawn[x] = 0xFF000000u | (QRgb(bgr[2]) << 16) | (QRgb(bgr[1]) << 8) | QRgb(bgr[0]);
}

// The drawn pixels back as blue-green-red bytes, a block at a time. A block
// the drawing left alone is not written: the pixels would come back with
// the bits they came with, and leaving their memory clean spares writing
// the whole rectangle back to memory.
void StoreBgrRow(const QRgb* __restrict drawn, BYTE* __restrict bgr, int columns)
{
    int x = 0;
    for (; x + kBlockPixels <= columns; x += kBlockPixels, bgr += 3 * kBlockPixels) {
        uint32_t w[3 * kBlockPixels / 4];
        for (int k = 0; k < kBlockPixels; k += 4) {
            const uint32_t p0 = drawn[x + k] & 0xFFFFFFu, p1 = drawn[x + k + 1] & 0xFFFFFFu;
            const uint32_t p2 = drawn[x + k + 2] & 0xFFFFFFu, p3 = drawn[x + k + 3] & 0xFFFFFFu;
            w[3 * k / 4] = p0 | (p1 << 24);
            w[3 * k / 4 + 1] = (p1 >> 8) | (p2 << 16);
            w[3 * k / 4 + 2] = (p2 >> 16) | (p3 << 8);
        }
        if (std::memcmp(w, bgr, sizeof w) != 0)
            std::memcpy(bgr, w, sizeof w);
    }
    for (; x < columns; ++x, bgr += 3) {
        bgr[0] = static_cast<BYTE>(qBlue(drawn[x]));
        bgr[1] = static_cast<BYTE>(qGreen(drawn[x]));
        bgr[2] = static_cast<BYTE>(qRed(drawn[x]));
    }
}

// Grey levels as opaque pixels.
void ShowGreyRow(const BYTE* __restrict grey, QRgb* __restrict drawn, int columns)
{
    int x = 0;
    for (; x + kBlockPixels <= columns; x += kBlockPixels)
        for (int k = 0; k < kBlockPixels; ++k)
            drawn[x + k] = 0xFF000000u | (QRgb(grey[x + k]) * 0x010101u);
    for (; x < columns; ++x)
        drawn[x] = 0xFF000000u | (QRgb(grey[x]) * 0x010101u);
}

bool BlockGrey(const QRgb* __restrict row)
{
    QRgb any = 0;
    for (int k = 0; k < kBlockPixels; ++k)
        any |= (row[k] ^ (row[k] >> 8)) & 0xFFFFu;
    return any == 0;
}

// The indices of a grey table for one burn's colours: a grey is its own
// index (so a pixel the drawing left alone keeps its bits), any other
// colour the nearest entry, searched once per colour.
class GreyIndices {
public:
    explicit GreyIndices(const COIPImage& image) : m_image(image) {}

    BYTE operator()(QRgb pixel)
    {
        const QRgb colour = pixel & 0xFFFFFFu;
        if (colour == (colour & 0xFFu) * 0x010101u)
            return static_cast<BYTE>(colour);
        if (m_haveLast && colour == m_lastColour)
            return m_lastIndex;
        const auto known = m_nearest.find(colour);
        if (known != m_nearest.end()) {
            m_lastIndex = known->second;
        } else {
            m_lastIndex = 0;
            m_image.FindNearestPaletteIndex(colour, &m_lastIndex);
            m_nearest.emplace(colour, m_lastIndex);
        }
        m_lastColour = colour;
        m_haveLast = true;
        return m_lastIndex;
    }

    // A block whose drawn pixels are all opaque in the colour looked up
    // last goes in by masks, with no branch for each pixel (a stroke's
    // edges fall anywhere in a block), and is cleared from the canvas.
    // False, and nothing done, for any other block.
    bool StoreBlockOfLast(QRgb* __restrict drawn, BYTE* __restrict grey) const
    {
        if (!m_haveLast)
            return false;
        const QRgb last = 0xFF000000u | m_lastColour;
        QRgb other = 0;
        for (int k = 0; k < kBlockPixels; ++k)
            other |= QRgb(drawn[k] != 0) & QRgb(drawn[k] != last);
        if (other != 0)
            return false;
        for (int k = 0; k < kBlockPixels; ++k)
            grey[k] = drawn[k] != 0 ? m_lastIndex : grey[k];
        ClearBlock(drawn);
        return true;
    }

    void StoreRow(const QRgb* drawn, BYTE* grey, int columns)
    {
        int x = 0;
        for (; x + kBlockPixels <= columns; x += kBlockPixels) {
            // A block the drawing left alone is not written (see StoreBgrRow).
            BYTE block[kBlockPixels];
            if (BlockGrey(drawn + x)) {
                for (int k = 0; k < kBlockPixels; ++k)
                    block[k] = static_cast<BYTE>(drawn[x + k]);
            } else {
                for (int k = 0; k < kBlockPixels; ++k)
                    block[k] = (*this)(drawn[x + k]);
            }
            if (std::memcmp(block, grey + x, sizeof block) != 0)
                std::memcpy(grey + x, block, sizeof block);
        }
        for (; x < columns; ++x)
            grey[x] = (*this)(drawn[x]);
    }

private:
    const COIPImage& m_image;
    std::unordered_map<QRgb, BYTE> m_nearest;
    QRgb m_lastColour = 0;
    BYTE m_lastIndex = 0;
    bool m_haveLast = false;
};

// A block of a transparent canvas into blue-green-red bytes: its drawn
// pixels are found as bits first, so that the walk over them branches once
// for each drawn pixel rather than on every pixel's own test (a stroke's
// edges fall anywhere in a block). The block is cleared from the canvas.
// False, and nothing written, when a drawn pixel is not opaque.
bool MergeBgrBlock(QRgb* __restrict drawn, BYTE* __restrict bgr)
{
    unsigned marks = 0;
#ifdef __SSE2__
    unsigned mixed = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(255);
    for (int k = 0; k < kBlockPixels; k += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(drawn + k));
        const __m128i clear = _mm_cmpeq_epi32(four, zero);
        const __m128i solid = _mm_cmpeq_epi32(_mm_srli_epi32(four, 24), opaque);
        marks |= unsigned(~_mm_movemask_ps(_mm_castsi128_ps(clear)) & 15) << k;
        mixed |= unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(clear, solid))) ^ 15);
    }
#else
    QRgb mixed = 0;
    for (int k = 0; k < kBlockPixels; ++k) {
        marks |= unsigned(drawn[k] != 0) << k;
        mixed |= QRgb(drawn[k] != 0) & QRgb((drawn[k] >> 24) != 255);
    }
#endif
    if (mixed != 0)
        return false;
    for (; marks != 0; marks &= marks - 1) {
        const int k = __builtin_ctz(marks);
        const QRgb pixel = drawn[k];
        BYTE* p = bgr + size_t(k) * 3;
        p[0] = static_cast<BYTE>(qBlue(pixel));
        p[1] = static_cast<BYTE>(qGreen(pixel));
        p[2] = static_cast<BYTE>(qRed(pixel));
    }
    ClearBlock(drawn);
    return true;
}

// The pixels of a block whose colour is not black, as bits.
unsigned ColouredMarks(const QRgb* __restrict drawn)
{
    unsigned marks = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0xFFFFFF);
    for (int k = 0; k < kBlockPixels; k += 4) {
        const __m128i four = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(drawn + k)), colour);
        marks |= unsigned(~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, zero))) & 15) << k;
    }
#else
    for (int k = 0; k < kBlockPixels; ++k)
        marks |= unsigned((drawn[k] & 0xFFFFFFu) != 0) << k;
#endif
    return marks;
}

enum class OwnColoursBurn { Done, Mixed, NoCanvas };

// Burns a label whose drawing only sets its own colours into a 24-bit
// image or one with a grey table: drawn on a transparent canvas, its
// opaque pixels go into the image as they are (or as their grey index),
// and the image's other pixels are neither read nor written. A pixel the
// drawing left part transparent after all was mixed with what lay beneath
// it, which this canvas does not show: Mixed, and the burn is made again
// over a copy of the image's pixels (the opaque pixels written so far
// come out of it the same: an opaque pixel shows nothing beneath it).
OwnColoursBurn BurnOwnColours(CLabelObject& label, COIPImage& target, const CRect& area, bool grey)
{
    const int columns = area.Width();
    const int rows = area.Height();
    CBurnCanvas canvas(columns, rows, QImage::Format_ARGB32_Premultiplied, CBurnCanvas::Start::Zero);
    if (canvas.IsNull())
        return OwnColoursBurn::NoCanvas;
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return OwnColoursBurn::NoCanvas;
    // Only the blocks the drawing may have reached are read back (and so
    // cleared), not the whole canvas.
    CDrawnSpans spans(columns, rows);
    GreyIndices nearest(target);
    // The shapes the context can hand over go straight into the image;
    // they come before anything it paints, which goes over them.
    CColourSpanWriter direct(target, area,
                             grey ? std::function<BYTE(QRgb)>([&nearest](QRgb colour) { return nearest(colour); })
                                  : std::function<BYTE(QRgb)>());
    memory.AttachImage(&canvas.Image());
    memory.SetDrawnSpans(&spans);
    memory.SetSpanSink(&direct);
    label.Draw(&memory, -area.left, -area.top, 1.0);
    memory.SetSpanSink(nullptr);
    memory.SetDrawnSpans(nullptr);
    const bool painted = memory.HasDrawn();
    memory.DetachImage();
    if (!painted) {
        canvas.LeftZero();
        return OwnColoursBurn::Done;
    }
    const DWORD imageHeight = target.GetHeight();
    const size_t bytesPerPixel = grey ? 1 : 3;
    const auto imageRow = [&](int y) {
        return target.GetBufferRow(imageHeight - 1 - DWORD(area.top + y)) + size_t(area.left) * bytesPerPixel;
    };
    for (int y = 0; y < rows; ++y) {
        if (y + kRowsAhead < rows)
            PrefetchMarkedRuns(spans, y + kRowsAhead, canvas.Row(y + kRowsAhead), imageRow(y + kRowsAhead),
                               bytesPerPixel, columns);
        QRgb* drawn = canvas.Row(y);
        BYTE* row = imageRow(y);
        uint64_t marks = spans.Row(y);
        int from = 0;
        int to = 0;
        while (NextMarkedRun(marks, spans.BlockWidth(), columns, from, to)) {
            for (int block = from; block < to; block += kBlockPixels) {
                const int end = std::min(block + kBlockPixels, to);
                if (end - block == kBlockPixels) {
                    if (!BlockNotZero(drawn + block))
                        continue;
                    if (grey ? nearest.StoreBlockOfLast(drawn + block, row + block)
                             : MergeBgrBlock(drawn + block, row + size_t(block) * 3))
                        continue;
                }
                for (int x = block; x < end; ++x) {
                    const QRgb pixel = drawn[x];
                    if (pixel == 0)
                        continue;
                    if (qAlpha(pixel) != 255)
                        return OwnColoursBurn::Mixed;
                    // Each drawn pixel is cleared once read, so the canvas goes
                    // back all zero for the next label.
                    drawn[x] = 0;
                    if (grey) {
                        row[x] = nearest(pixel);
                        continue;
                    }
                    BYTE* p = row + size_t(x) * 3;
                    p[0] = static_cast<BYTE>(qBlue(pixel));
                    p[1] = static_cast<BYTE>(qGreen(pixel));
                    p[2] = static_cast<BYTE>(qRed(pixel));
                }
            }
        }
    }
    canvas.LeftZero();
    return OwnColoursBurn::Done;
}

}  // namespace

void CLabelObject::RenderNormal(COIPImage** image, CPalette*, OSPPositionCallback progress)
{
    CWaitCursor wait;
    if (image == nullptr || *image == nullptr || !(*image)->IsValid())
        return;
    COIPImage& target = **image;
    Report(progress, 0.25);
    // Only the label's surroundings are drawn, over a copy of their pixels;
    // what the drawing changed goes back into the image, as the nearest
    // entry of its colour table where it has one. Pixels the drawing does
    // not touch keep their bits.
    const CRect area = BurnArea(target);
    if (area.IsRectEmpty()) {
        Report(progress, 1.0);
        return;
    }
    const int columns = area.Width();
    const int rows = area.Height();
    const DWORD bits = target.GetBitsPerPixel();
    const DWORD imageHeight = target.GetHeight();
    const int left = area.left;
    // The colours of the image's indices, looked up once for the burn.
    QRgb indexed[256];
    if (bits != 24)
        for (DWORD i = 0; i < 256; ++i) {
            RGBQUAD entry{};
            target.GetPaletteEntry(i, &entry);
            indexed[i] = qRgb(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
        }
    // A grey table's colours are the indices themselves, made without the lookup.
    bool identityGrey = bits == 8;
    for (DWORD i = 0; i < 256 && identityGrey; ++i)
        identityGrey = indexed[i] == (0xFF000000u | (i * 0x010101u));
    // Blue-green-red pixels and a grey table's indices come back from the
    // drawing unchanged where it left them alone, so whole rows go back
    // without asking what changed; other tables need the first showing to
    // tell the drawing's pixels from those that only look alike.
    const bool wholeRows = bits == 24 || identityGrey;
    if (wholeRows && m_record.colorScheme == kLabelSchemeColor && DrawsOnlyItsOwnColours()) {
        Report(progress, 0.5);
        if (BurnOwnColours(*this, target, area, identityGrey) == OwnColoursBurn::Done) {
            Report(progress, 1.0);
            return;
        }
    }
    CBurnCanvas canvas(columns, rows);
    CBurnCanvas shown(wholeRows ? 0 : columns, wholeRows ? 0 : rows);
    if (canvas.IsNull() || (!wholeRows && shown.IsNull()))
        return;
    for (int y = 0; y < rows; ++y) {
        const DWORD iy = DWORD(area.top + y);
        QRgb* drawn = canvas.Row(y);
        const BYTE* source = target.GetBufferRow(imageHeight - 1 - iy);
        if (bits == 24) {
            ShowBgrRow(source + size_t(left) * 3, drawn, columns);
            continue;
        }
        if (identityGrey) {
            ShowGreyRow(source + left, drawn, columns);
            continue;
        }
        QRgb* was = shown.Row(y);
        if (bits == 1) {
            for (int x = 0; x < columns; ++x)
                drawn[x] = was[x] = indexed[target.GetBit(DWORD(left + x), iy)];
        } else {
            const BYTE* p = source + left;
            for (int x = 0; x < columns; ++x)
                drawn[x] = was[x] = indexed[p[x]];
        }
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return;
    memory.AttachImage(&canvas.Image());
    Report(progress, 0.5);
    Draw(&memory, -area.left, -area.top, 1.0);
    memory.DetachImage();
    Report(progress, 0.75);
    GreyIndices nearest(target);
    if (wholeRows) {
        for (int y = 0; y < rows; ++y) {
            BYTE* row = target.GetBufferRow(imageHeight - 1 - DWORD(area.top + y));
            if (bits == 24)
                StoreBgrRow(canvas.Row(y), row + size_t(left) * 3, columns);
            else
                nearest.StoreRow(canvas.Row(y), row + left, columns);
        }
        Report(progress, 1.0);
        return;
    }
    // What the drawing changed goes back, row by row, passing over the runs
    // it left alone. A drawing has few colours: each one's nearest index is
    // looked up once.
    std::unordered_map<QRgb, BYTE> found;
    QRgb lastColour = 0;
    BYTE lastIndex = 0;
    bool haveLast = false;
    for (int y = 0; y < rows; ++y) {
        const DWORD py = DWORD(area.top + y);
        const QRgb* now = canvas.Row(y);
        const QRgb* was = shown.Row(y);
        BYTE* row = target.GetBufferRow(imageHeight - 1 - py);
        for (int x = NextChange(now, was, 0, columns); x < columns; x = NextChange(now, was, x + 1, columns)) {
            const auto px = static_cast<DWORD>(left + x);
            const QRgb colour = now[x] & 0xFFFFFFu;
            if (!haveLast || colour != lastColour) {
                const auto known = found.find(colour);
                if (known != found.end()) {
                    lastIndex = known->second;
                } else {
                    lastIndex = 0;
                    target.FindNearestPaletteIndex(colour, &lastIndex);
                    found.emplace(colour, lastIndex);
                }
                lastColour = colour;
                haveLast = true;
            }
            if (bits == 1)
                target.SetBit(px, py, lastIndex);
            else
                row[px] = lastIndex;
        }
    }
    Report(progress, 1.0);
}

CRect CLabelObject::BurnArea(const COIPImage& image) const
{
    CRect bounds = GetDrawnBounds();
    bounds.NormalizeRect();
    const int64_t reach = static_cast<int64_t>(std::min<uint32_t>(m_record.penSize, 32767u)) + 2;
    const int64_t width = image.GetWidth();
    const int64_t height = image.GetHeight();
    const int64_t left = std::clamp<int64_t>(int64_t(bounds.left) - reach, 0, width);
    const int64_t top = std::clamp<int64_t>(int64_t(bounds.top) - reach, 0, height);
    const int64_t right = std::clamp<int64_t>(int64_t(bounds.right) + reach + 1, 0, width);
    const int64_t bottom = std::clamp<int64_t>(int64_t(bounds.bottom) + reach + 1, 0, height);
    if (right <= left || bottom <= top)
        return CRect(0, 0, 0, 0);
    return CRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
}

std::unique_ptr<COIPImage> CLabelObject::MakeStencil(const COIPImage& image, COLORREF ground, bool coveredWhenBlack,
                                                      CPoint& at)
{
    // Only the label's surroundings are drawn: the pixels outside its
    // drawn bounds and pen can never be marked.
    const CRect area = BurnArea(image);
    if (area.IsRectEmpty())
        return nullptr;
    const int left = area.left;
    const int top = area.top;
    const int right = area.right;
    const int bottom = area.bottom;
    CBurnCanvas canvas(right - left, bottom - top);
    if (canvas.IsNull())
        return nullptr;
    QImage& mask = canvas.Image();
    mask.fill(QColor(GetRValue(ground), GetGValue(ground), GetBValue(ground)));
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return nullptr;
    memory.AttachImage(&mask);
    Draw(&memory, -left, -top, 1.0);
    memory.DetachImage();

    auto stencil = std::make_unique<COIPImage>();
    if (!stencil->Create(static_cast<DWORD>(mask.width()), static_cast<DWORD>(mask.height()), 1))
        return nullptr;
    // The burns act under the 0 pixels of the stencil; its rows are packed
    // eight pixels a byte, the leftmost in the high bit, bottom row first.
    const int width = mask.width();
    for (int y = 0; y < mask.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        BYTE* packed = stencil->GetBufferRow(DWORD(mask.height() - 1 - y));
        for (int x = 0; x < width; x += 8) {
            const int end = std::min(width, x + 8);
            unsigned byte = 0;
            for (int k = x; k < end; ++k) {
                const bool black = (row[k] & 0xFFFFFFu) == 0;
                const bool covered = coveredWhenBlack ? black : !black;
                byte |= unsigned(!covered) << (7 - (k - x));
            }
            packed[x / 8] = static_cast<BYTE>(byte);
        }
    }
    at = CPoint(left, top);
    return stencil;
}

void CLabelObject::RenderInverted(COIPImage** image, OSPPositionCallback progress)
{
    CWaitCursor wait;
    if (image == nullptr || *image == nullptr || !(*image)->IsValid())
        return;
    Report(progress, 0.25);
    CPoint at;
    std::unique_ptr<COIPImage> stencil = MakeStencil(**image, 0xFFFFFF, true, at);
    Report(progress, 0.5);
    if (stencil)
        OIPInvertThroughMask(stencil.get(), *image, at.x, at.y, nullptr);
    Report(progress, 1.0);
}

void CLabelObject::RenderWatermark(COIPImage** image, OSPPositionCallback progress)
{
    CWaitCursor wait;
    if (image == nullptr || *image == nullptr || !(*image)->IsValid())
        return;
    COIPImage& target = **image;
    if (!(target.GetBitsPerPixel() == 24 || (target.GetBitsPerPixel() == 8 && target.HasGrayscalePalette())))
        return;
    Report(progress, 0.25);
    // The label is drawn on black over its surroundings only; every byte of
    // a pixel the drawing did not leave black gets the level's delta,
    // through one table for the burn.
    const CRect area = BurnArea(target);
    const int columns = area.Width();
    const int rows = area.Height();
    CBurnCanvas mask(columns, rows, QImage::Format_RGB32, CBurnCanvas::Start::Zero);
    if (area.IsRectEmpty() || mask.IsNull()) {
        Report(progress, 1.0);
        return;
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return;
    // Only the blocks the drawing may have reached are read back (and so
    // cleared), not the whole canvas.
    CDrawnSpans spans(columns, rows);
    // The shapes the context can hand over are gathered as runs instead.
    CWatermarkSpans direct;
    memory.AttachImage(&mask.Image());
    memory.SetDrawnSpans(&spans);
    memory.SetSpanSink(&direct);
    if (DrawsOnlyItsOwnColours()) {
        const CWatermarkInkCopied copied;
        Draw(&memory, -area.left, -area.top, 1.0);
    } else {
        Draw(&memory, -area.left, -area.top, 1.0);
    }
    memory.SetSpanSink(nullptr);
    memory.SetDrawnSpans(nullptr);
    const bool painted = memory.HasDrawn();
    memory.DetachImage();
    Report(progress, 0.5);
    // Beyond +-100 every covered byte saturates as at +-100; an outside
    // record may hold any level.
    const int delta = static_cast<int>(std::clamp(m_record.watermarkLevel, -100, 100) / 100.0 * 255.0);
    BYTE shifted[256];
    for (int v = 0; v < 256; ++v)
        shifted[v] = static_cast<BYTE>(std::clamp(v + delta, 0, 255));
    const size_t bytesPerPixel = target.GetBitsPerPixel() / 8;
    if (!painted) {
        direct.Shift(target, area, delta, bytesPerPixel);
        mask.LeftZero();
        Report(progress, 1.0);
        return;
    }
    // The runs were drawn before the painting, so they lie beneath it.
    direct.UnderMask([&mask](int y) { return mask.Row(y); }, 0xFF000000u | kLabelWatermarkInk,
                     [&spans](int y, int left, int right) { spans.MarkRect(left, y, right, y + 1); });
    const DWORD imageHeight = target.GetHeight();
    const auto imageRow = [&](int y) {
        return target.GetBufferRow(imageHeight - 1 - DWORD(area.top + y)) + size_t(area.left) * bytesPerPixel;
    };
    for (int y = 0; y < rows; ++y) {
        if (y + kRowsAhead < rows)
            PrefetchMarkedRuns(spans, y + kRowsAhead, mask.Row(y + kRowsAhead), imageRow(y + kRowsAhead),
                               bytesPerPixel, columns);
        // Each pixel the drawing reached is cleared once read, so the canvas
        // goes back all zero for the next label.
        QRgb* covered = mask.Row(y);
        BYTE* row = imageRow(y);
        uint64_t marks = spans.Row(y);
        int from = 0;
        int to = 0;
        while (NextMarkedRun(marks, spans.BlockWidth(), columns, from, to)) {
            for (int block = from; block < to; block += kBlockPixels) {
                const int end = std::min(block + kBlockPixels, to);
                if (end - block == kBlockPixels) {
                    if (!BlockNotZero(covered + block))
                        continue;
                    // Only the pixels not left black are visited, found as
                    // bits (a stroke's edges fall anywhere in a block).
                    for (unsigned bits = ColouredMarks(covered + block); bits != 0; bits &= bits - 1) {
                        BYTE* pixel = row + size_t(block + __builtin_ctz(bits)) * bytesPerPixel;
                        for (size_t c = 0; c < bytesPerPixel; ++c)
                            pixel[c] = shifted[pixel[c]];
                    }
                    ClearBlock(covered + block);
                    continue;
                }
                for (int x = block; x < end; ++x) {
                    if (covered[x] == 0)
                        continue;
                    const bool black = (covered[x] & 0xFFFFFFu) == 0;
                    covered[x] = 0;
                    if (black)
                        continue;
                    BYTE* pixel = row + size_t(x) * bytesPerPixel;
                    for (size_t c = 0; c < bytesPerPixel; ++c)
                        pixel[c] = shifted[pixel[c]];
                }
            }
        }
    }
    mask.LeftZero();
    Report(progress, 1.0);
}

void CLabelObject::DrawTrackingOnView(CWnd* view, double zoom, CPoint origin)
{
    if (view == nullptr || view->GetSafeHwnd() == nullptr)
        return;
    CClientDC dc(view);
    DrawTracking(view, &dc, zoom, origin.x, origin.y);
}

COIPImage* CLabelObject::GetViewImage(CWnd* view)
{
    const auto* labelView = dynamic_cast<const ILabelView*>(view);
    return labelView != nullptr ? labelView->GetLabelViewImage() : nullptr;
}

double CLabelObject::GetViewScale(CWnd* view)
{
    const auto* labelView = dynamic_cast<const ILabelView*>(view);
    return labelView != nullptr ? labelView->GetLabelViewScale() : 1.0;
}

CPoint CLabelObject::GetViewOrigin(CWnd* view)
{
    const auto* labelView = dynamic_cast<const ILabelView*>(view);
    return labelView != nullptr ? labelView->GetLabelViewOrigin() : CPoint(0, 0);
}

double CLabelObject::GetViewCalibration(CWnd* view)
{
    const auto* labelView = dynamic_cast<const ILabelView*>(view);
    return labelView != nullptr ? labelView->GetLabelViewCalibration() : 1.0;
}

CPoint CLabelObject::FlipPoint(const COIPImage* image, BOOL horizontal, CPoint point)
{
    if (image == nullptr)
        return point;
    if (horizontal)
        point.x = static_cast<int>(image->GetWidth()) - point.x;
    else
        point.y = static_cast<int>(image->GetHeight()) - point.y;
    return point;
}

CPoint CLabelObject::RotatePoint(const COIPImage* source, const COIPImage* rotated, double degrees, CPoint point)
{
    if (source == nullptr || rotated == nullptr)
        return point;
    const double a = degrees * 3.141592653589793 / 180.0;
    const double px = point.x - 0.5 * source->GetWidth();
    const double py = point.y - 0.5 * source->GetHeight();
    const double x = std::cos(a) * px - std::sin(a) * py + 0.5 * rotated->GetWidth();
    const double y = std::sin(a) * px + std::cos(a) * py + 0.5 * rotated->GetHeight();
    return CPoint(static_cast<int>(x + 0.5), static_cast<int>(y + 0.5));
}

CRect CLabelObject::RotateRect(const COIPImage* source, const COIPImage* rotated, double degrees, const CRect& box)
{
    if (source == nullptr || rotated == nullptr)
        return box;
    const CPoint corners[4] = {RotatePoint(source, rotated, degrees, CPoint(box.left, box.top)),
                               RotatePoint(source, rotated, degrees, CPoint(box.right, box.top)),
                               RotatePoint(source, rotated, degrees, CPoint(box.right, box.bottom)),
                               RotatePoint(source, rotated, degrees, CPoint(box.left, box.bottom))};
    CRect result(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
    for (const CPoint& corner : corners)
        ExtendRect(result, corner.x, corner.y);
    return result;
}

void CLabelObject::ExtendRect(CRect& box, int x, int y)
{
    box.left = std::min<LONG>(box.left, x);
    box.top = std::min<LONG>(box.top, y);
    box.right = std::max<LONG>(box.right, x);
    box.bottom = std::max<LONG>(box.bottom, y);
}

CRect CLabelObject::DragCorner(const CRect& box, uint32_t handle, int x, int y)
{
    CRect result = box;
    if (handle == kLabelHandleTopLeft || handle == kLabelHandleBottomLeft)
        result.left = x >= result.right ? result.right - 2 : x;
    else
        result.right = result.left >= x ? result.left + 2 : x;
    if (handle == kLabelHandleTopLeft || handle == kLabelHandleTopRight)
        result.top = y >= result.bottom ? result.bottom - 2 : y;
    else
        result.bottom = result.top >= y ? result.top + 2 : y;
    return result;
}

BOOL CLabelObject::HitTestBox(CPoint point, uint32_t* handle) const
{
    if (handle != nullptr)
        *handle = 0;
    if (m_selected && handle != nullptr) {
        static constexpr uint32_t kCodes[4] = {kLabelHandleTopLeft, kLabelHandleTopRight, kLabelHandleBottomRight,
                                               kLabelHandleBottomLeft};
        for (int i = 0; i < 4; ++i) {
            if (CRect(m_handles[i]).PtInRect(point)) {
                *handle = kCodes[i];
                return TRUE;
            }
        }
    }
    return GetBounds().PtInRect(point);
}

BOOL CLabelObject::ReadFully(int fd, void* buffer, size_t count)
{
    auto* bytes = static_cast<BYTE*>(buffer);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, bytes + got, count - got);
        if (n <= 0)
            return FALSE;
        got += static_cast<size_t>(n);
    }
    return TRUE;
}

BOOL CLabelObject::WriteFully(int fd, const void* buffer, size_t count)
{
    const auto* bytes = static_cast<const BYTE*>(buffer);
    size_t put = 0;
    while (put < count) {
        const ssize_t n = ::write(fd, bytes + put, count - put);
        if (n <= 0)
            return FALSE;
        put += static_cast<size_t>(n);
    }
    return TRUE;
}

BOOL CLabelObject::ReadLabelDefaultsRecord(int fd, LabelCommonRecord& defaults)
{
    BYTE bytes[sizeof(LabelCommonRecord)];
    if (!ReadFully(fd, bytes, sizeof bytes))
        return FALSE;
    // Only the style fields (scheme, level, colour, pen size, freeze) count.
    std::memcpy(reinterpret_cast<BYTE*>(&defaults) + 20, bytes + 20, 20);
    return TRUE;
}

BOOL CLabelObject::WriteLabelDefaultsRecord(int fd, const LabelCommonRecord& defaults)
{
    return WriteFully(fd, &defaults, sizeof defaults);
}

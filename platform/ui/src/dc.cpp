#include <cmath>

#include "dc_impl.h"
#include "platform/ui/drawn_spans.h"

using qm::ui::GdiKind;
using qm::ui::GdiObjectData;
using qm::ui::kBitmap;
using qm::ui::kBrush;
using qm::ui::kFont;
using qm::ui::kPen;

// ---- Impl basics ----

QImage* CDC::Impl::Surface() const
{
    if (fetch) {
        attached = fetch(fetchContext);
        fetch = nullptr;
        if (attached && attached->format() != QImage::Format_RGB32 && attached->format() != QImage::Format_ARGB32 &&
            attached->format() != QImage::Format_ARGB32_Premultiplied)
            *attached = attached->convertToFormat(QImage::Format_RGB32);
    }
    if (attached)
        return attached;
    const auto& bitmap = s.objects[kBitmap];
    return bitmap && memory ? &bitmap->image : nullptr;
}

bool CDC::Impl::SurfaceIsMono() const
{
    return !attached && memory && s.objects[kBitmap] && s.objects[kBitmap]->bitsPixel == 1;
}

void CDC::Impl::ReleaseOwnBitmap()
{
    if (!ownBitmap)
        return;
    std::unique_ptr<CGdiObject> wrapper = std::move(ownBitmap->ownWrapper);
    ownBitmap.reset();
    // The wrapper held the data; the data held the wrapper: neither went.
    wrapper.reset();
}

void CDC::Impl::Reset()
{
    s = State{};
    saved.clear();
    ReleaseOwnBitmap();
    s.objects[kPen] = qm::ui::StockData(BLACK_PEN);
    s.objects[kBrush] = qm::ui::StockData(WHITE_BRUSH);
    s.objects[kFont] = qm::ui::StockData(SYSTEM_FONT);
    saved.clear();
}

double CDC::Impl::ScaleX() const
{
    switch (s.mapMode) {
    case MM_LOMETRIC: return dpi / 254.0;
    case MM_HIMETRIC: return dpi / 2540.0;
    case MM_LOENGLISH: return dpi / 100.0;
    case MM_HIENGLISH: return dpi / 1000.0;
    case MM_TWIPS: return dpi / 1440.0;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: return static_cast<double>(s.viewportExt.cx) / s.windowExt.cx;
    default: return 1.0;
    }
}

double CDC::Impl::ScaleY() const
{
    switch (s.mapMode) {
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: return static_cast<double>(s.viewportExt.cy) / s.windowExt.cy;
    case MM_TEXT: return 1.0;
    default: return -ScaleX();  // the metric and English modes count y upward
    }
}

QPointF CDC::Impl::ToDeviceF(double x, double y) const
{
    return QPointF((x - s.windowOrg.x) * ScaleX() + s.viewportOrg.x, (y - s.windowOrg.y) * ScaleY() + s.viewportOrg.y);
}

QPoint CDC::Impl::ToDevice(int x, int y) const
{
    QPointF p = ToDeviceF(x, y);
    return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

QPoint CDC::Impl::ToLogical(int x, int y) const
{
    double lx = (x - s.viewportOrg.x) / ScaleX() + s.windowOrg.x;
    double ly = (y - s.viewportOrg.y) / ScaleY() + s.windowOrg.y;
    return QPoint(static_cast<int>(std::lround(lx)), static_cast<int>(std::lround(ly)));
}

QRect CDC::Impl::DeviceRect(int left, int top, int right, int bottom) const
{
    QPoint a = ToDevice(left, top);
    QPoint b = ToDevice(right, bottom);
    int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    int t = std::min(a.y(), b.y()), btm = std::max(a.y(), b.y());
    return QRect(l, t, r - l, btm - t);
}

QRegion CDC::Impl::Visible() const
{
    QImage* img = Surface();
    if (!img && !printer)
        return QRegion();
    QRegion all(img ? img->rect() : PrinterArea());
    return s.clip ? all.intersected(*s.clip) : all;
}

// ---- construction ----

CDC::CDC() : m_impl(std::make_unique<Impl>())
{
    qm::ui::RegisterWindowDCs();
    m_impl->Reset();
}

CDC::~CDC() = default;

CDC* CDC::FromHandle(HDC dc)
{
    return reinterpret_cast<CDC*>(dc);
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    m_impl->Reset();
    m_impl->created = true;
    m_impl->memory = true;
    m_impl->attached = nullptr;
    m_impl->fetch = nullptr;
    m_impl->dpi = dc ? dc->m_impl->dpi : qm::ui::kScreenDpi;
    auto bitmap = std::make_shared<GdiObjectData>(GdiKind::Bitmap);
    bitmap->image = QImage(1, 1, QImage::Format_RGB32);
    bitmap->image.fill(Qt::black);
    bitmap->bitsPixel = 1;
    m_impl->s.objects[kBitmap] = bitmap;
    m_impl->ownBitmap = bitmap;
    m_hDC = reinterpret_cast<HDC>(this);
    return TRUE;
}

BOOL CDC::CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* initData)
{
    if (driver && std::string_view(driver) == "DISPLAY")
        return CreateCompatibleDC(nullptr);
    if (!device)
        return FALSE;
    return CreatePrinterDC(device, output, static_cast<const OPPDeviceMode*>(initData));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    m_impl->Reset();
    m_impl->created = false;
    m_impl->memory = false;
    m_impl->attached = nullptr;
    m_impl->fetch = nullptr;
    m_impl->printer.reset();  // a document still open is aborted
    m_hDC = nullptr;
    return TRUE;
}

void CDC::AttachImage(QImage* image, int dpi)
{
    m_impl->Reset();
    m_impl->created = true;
    m_impl->memory = false;
    m_impl->attached = image;
    m_impl->fetch = nullptr;
    m_impl->drawn = false;
    m_impl->lent = false;
    m_impl->dpi = dpi > 0 ? dpi : qm::ui::kScreenDpi;
    if (image && image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
        image->format() != QImage::Format_ARGB32_Premultiplied)
        *image = image->convertToFormat(QImage::Format_RGB32);
    m_hDC = reinterpret_cast<HDC>(this);
}

void CDC::AttachImageOnDemand(QImage* (*fetch)(void* context), void* context, const RECT* clip)
{
    AttachImage(nullptr);
    m_impl->fetch = fetch;
    m_impl->fetchContext = context;
    if (clip)
        m_impl->s.clip = QRegion(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
}

void CDC::DetachImage()
{
    m_impl->attached = nullptr;
    m_impl->fetch = nullptr;
    m_impl->created = false;
    m_hDC = nullptr;
}

QImage* CDC::GetImage() const
{
    // A section drawn through a copy: the copy is brought up to date.
    { qm::ui::DibAccess section(m_impl->SelectedBitmap(), false); }
    // Whoever holds the image may draw into it past this context.
    if (m_impl->spans != nullptr)
        m_impl->spans->MarkAll();
    m_impl->lent = true;
    return m_impl->Surface();
}

BOOL CDC::IsMemoryDC() const
{
    return m_impl->memory;
}

BOOL CDC::HasDrawn() const
{
    return m_impl->drawn;
}

void CDC::SetDrawnSpans(CDrawnSpans* spans)
{
    m_impl->spans = spans;
}

void CDC::SetSpanSink(CSpanSink* sink)
{
    m_impl->spanSink = sink;
}

void CDC::Impl::NoteDrawn() const
{
    drawn = true;
    if (spans != nullptr && !shapeMarked)
        spans->MarkAll();
}

// ---- objects ----

template <class T>
T* CDC::Select(T* object, int slot)
{
    if (!object || !object->Data() || !m_hDC)
        return nullptr;
    auto& current = m_impl->s.objects[slot];
    auto previous = current;
    current = object->Data();
    return dynamic_cast<T*>(qm::ui::WrapperFor(previous));
}

CPen* CDC::SelectObject(CPen* pen)
{
    return Select(pen, kPen);
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return Select(brush, kBrush);
}

CFont* CDC::SelectObject(CFont* font)
{
    return Select(font, kFont);
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!m_impl->memory)
        return nullptr;  // only memory contexts take bitmaps
    return Select(bitmap, kBitmap);
}

int CDC::SelectObject(CRgn* region)
{
    return SelectClipRgn(region);
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object || !object->Data())
        return nullptr;
    switch (object->Data()->kind) {
    case GdiKind::Pen: return Select(object, kPen);
    case GdiKind::Brush: return Select(object, kBrush);
    case GdiKind::Font: return Select(object, kFont);
    case GdiKind::Bitmap: return m_impl->memory ? Select(object, kBitmap) : nullptr;
    case GdiKind::Region: SelectClipRgn(dynamic_cast<CRgn*>(object)); return nullptr;
    }
    return nullptr;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return SelectObject(CGdiObject::FromHandle(GetStockObject(index)));
}

CPen* CDC::GetCurrentPen() const
{
    return dynamic_cast<CPen*>(qm::ui::WrapperFor(m_impl->s.objects[kPen]));
}

CBrush* CDC::GetCurrentBrush() const
{
    return dynamic_cast<CBrush*>(qm::ui::WrapperFor(m_impl->s.objects[kBrush]));
}

CFont* CDC::GetCurrentFont() const
{
    return dynamic_cast<CFont*>(qm::ui::WrapperFor(m_impl->s.objects[kFont]));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return dynamic_cast<CBitmap*>(qm::ui::WrapperFor(m_impl->s.objects[kBitmap]));
}

// ---- state ----

int CDC::SaveDC()
{
    if (!m_hDC)
        return 0;
    m_impl->saved.push_back(m_impl->s);
    return static_cast<int>(m_impl->saved.size());
}

BOOL CDC::RestoreDC(int savedDC)
{
    auto& saved = m_impl->saved;
    int n = static_cast<int>(saved.size());
    int target = savedDC < 0 ? n + 1 + savedDC : savedDC;
    if (target < 1 || target > n)
        return FALSE;
    m_impl->s = saved[static_cast<size_t>(target - 1)];
    saved.resize(static_cast<size_t>(target - 1));
    return TRUE;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    COLORREF old = m_impl->s.text;
    m_impl->s.text = color & 0x00FFFFFFu;
    return old;
}

COLORREF CDC::GetTextColor() const
{
    return m_impl->s.text;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    COLORREF old = m_impl->s.bk;
    m_impl->s.bk = color & 0x00FFFFFFu;
    return old;
}

COLORREF CDC::GetBkColor() const
{
    return m_impl->s.bk;
}

int CDC::SetBkMode(int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    int old = m_impl->s.bkMode;
    m_impl->s.bkMode = mode;
    return old;
}

int CDC::GetBkMode() const
{
    return m_impl->s.bkMode;
}

int CDC::SetROP2(int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    int old = m_impl->s.rop2;
    m_impl->s.rop2 = mode;
    return old;
}

int CDC::GetROP2() const
{
    return m_impl->s.rop2;
}

int CDC::SetStretchBltMode(int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int old = m_impl->s.stretchMode;
    m_impl->s.stretchMode = mode;
    return old;
}

int CDC::GetStretchBltMode() const
{
    return m_impl->s.stretchMode;
}

int CDC::SetPolyFillMode(int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    int old = m_impl->s.polyFill;
    m_impl->s.polyFill = mode;
    return old;
}

int CDC::GetPolyFillMode() const
{
    return m_impl->s.polyFill;
}

UINT CDC::SetTextAlign(UINT flags)
{
    UINT old = m_impl->s.textAlign;
    m_impl->s.textAlign = flags;
    return old;
}

UINT CDC::GetTextAlign() const
{
    return m_impl->s.textAlign;
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    CPoint old(m_impl->s.brushOrg);
    m_impl->s.brushOrg = POINT{x, y};
    return old;
}

CPoint CDC::GetBrushOrg() const
{
    return CPoint(m_impl->s.brushOrg);
}

int CDC::GetDeviceCaps(int index) const
{
    if (m_impl->printer)
        return PrinterDeviceCaps(index);
    const int dpi = m_impl->dpi;
    if (index == LOGPIXELSX || index == LOGPIXELSY)
        return dpi;  // without the pixels: a window context fetches none to measure
    QImage* img = m_impl->Surface();
    switch (index) {
    case HORZRES:
    case PHYSICALWIDTH: return img ? img->width() : 0;
    case VERTRES:
    case PHYSICALHEIGHT: return img ? img->height() : 0;
    case HORZSIZE: return img ? MulDiv(img->width(), 254, dpi * 10) : 0;
    case VERTSIZE: return img ? MulDiv(img->height(), 254, dpi * 10) : 0;
    case BITSPIXEL: return m_impl->SurfaceIsMono() ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}

// ---- mapping ----

namespace {

// Isotropic mode keeps logical units square: the larger viewport scale shrinks.
void AdjustIsotropic(CDC::Impl::State& s)
{
    if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0)
        return;
    double sx = std::abs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
    double sy = std::abs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
    if (sx < sy) {
        LONG cy = static_cast<LONG>(std::lround(std::abs(static_cast<double>(s.windowExt.cy)) * sx));
        s.viewportExt.cy = s.viewportExt.cy < 0 ? -cy : cy;
    } else if (sy < sx) {
        LONG cx = static_cast<LONG>(std::lround(std::abs(static_cast<double>(s.windowExt.cx)) * sy));
        s.viewportExt.cx = s.viewportExt.cx < 0 ? -cx : cx;
    }
}

}  // namespace

int CDC::SetMapMode(int mode)
{
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    auto& s = m_impl->s;
    int old = s.mapMode;
    s.mapMode = mode;
    if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
        s.windowExt = SIZE{1, 1};
        s.viewportExt = SIZE{1, 1};
    }
    return old;
}

int CDC::GetMapMode() const
{
    return m_impl->s.mapMode;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    CPoint old(m_impl->s.windowOrg);
    m_impl->s.windowOrg = POINT{x, y};
    return old;
}

CPoint CDC::GetWindowOrg() const
{
    return CPoint(m_impl->s.windowOrg);
}

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    CPoint old(m_impl->s.windowOrg);
    return SetWindowOrg(old.x + dx, old.y + dy);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    CPoint old(m_impl->s.viewportOrg);
    m_impl->s.viewportOrg = POINT{x, y};
    return old;
}

CPoint CDC::GetViewportOrg() const
{
    return CPoint(m_impl->s.viewportOrg);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    CPoint old(m_impl->s.viewportOrg);
    return SetViewportOrg(old.x + dx, old.y + dy);
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    auto& s = m_impl->s;
    CSize old(s.windowExt);
    if ((s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) || cx == 0 || cy == 0)
        return old;
    s.windowExt = SIZE{cx, cy};
    AdjustIsotropic(s);
    return old;
}

CSize CDC::GetWindowExt() const
{
    return CSize(m_impl->s.windowExt);
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    auto& s = m_impl->s;
    CSize old(s.viewportExt);
    if ((s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC) || cx == 0 || cy == 0)
        return old;
    s.viewportExt = SIZE{cx, cy};
    AdjustIsotropic(s);
    return old;
}

CSize CDC::GetViewportExt() const
{
    return CSize(m_impl->s.viewportExt);
}

void CDC::DPtoLP(LPPOINT points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        QPoint p = m_impl->ToLogical(points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
}

void CDC::DPtoLP(LPRECT rect) const
{
    if (rect)
        DPtoLP(reinterpret_cast<LPPOINT>(rect), 2);
}

void CDC::DPtoLP(SIZE* size) const
{
    if (!size)
        return;
    size->cx = static_cast<LONG>(std::lround(size->cx / std::abs(m_impl->ScaleX())));
    size->cy = static_cast<LONG>(std::lround(size->cy / std::abs(m_impl->ScaleY())));
}

void CDC::LPtoDP(LPPOINT points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        QPoint p = m_impl->ToDevice(points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
}

void CDC::LPtoDP(LPRECT rect) const
{
    if (rect)
        LPtoDP(reinterpret_cast<LPPOINT>(rect), 2);
}

void CDC::LPtoDP(SIZE* size) const
{
    if (!size)
        return;
    size->cx = static_cast<LONG>(std::lround(size->cx * std::abs(m_impl->ScaleX())));
    size->cy = static_cast<LONG>(std::lround(size->cy * std::abs(m_impl->ScaleY())));
}

// ---- clipping ----

namespace {

int ClipType(const CDC::Impl& impl)
{
    return qm::ui::RegionType(impl.Visible());
}

}  // namespace

int CDC::SelectClipRgn(CRgn* region)
{
    return SelectClipRgn(region, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* region, int mode)
{
    auto& clip = m_impl->s.clip;
    if (!region || !region->Data()) {
        if (mode != RGN_COPY)
            return RGN_ERROR;
        clip.reset();
        return ClipType(*m_impl);
    }
    const QRegion& r = region->Data()->region;
    QRegion current = clip ? *clip : (m_impl->Surface() ? QRegion(m_impl->Surface()->rect()) : QRegion());
    switch (mode) {
    case RGN_COPY: clip = r; break;
    case RGN_AND: clip = current.intersected(r); break;
    case RGN_OR: clip = current.united(r); break;
    case RGN_XOR: clip = current.xored(r); break;
    case RGN_DIFF: clip = current.subtracted(r); break;
    default: return RGN_ERROR;
    }
    return ClipType(*m_impl);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    QRegion area(m_impl->DeviceRect(left, top, right, bottom));
    m_impl->s.clip = m_impl->Visible().intersected(area);
    return ClipType(*m_impl);
}

int CDC::IntersectClipRect(LPCRECT rect)
{
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    QRegion area(m_impl->DeviceRect(left, top, right, bottom));
    m_impl->s.clip = m_impl->Visible().subtracted(area);
    return ClipType(*m_impl);
}

int CDC::ExcludeClipRect(LPCRECT rect)
{
    return rect ? ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::OffsetClipRgn(int dx, int dy)
{
    if (m_impl->s.clip) {
        QPoint d = m_impl->ToDevice(dx, dy) - m_impl->ToDevice(0, 0);
        m_impl->s.clip->translate(d);
    }
    return ClipType(*m_impl);
}

int CDC::GetClipBox(LPRECT rect) const
{
    if (!rect)
        return RGN_ERROR;
    QRegion v = m_impl->Visible();
    if (v.isEmpty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    QRect b = v.boundingRect();
    QPoint a = m_impl->ToLogical(b.left(), b.top());
    QPoint c = m_impl->ToLogical(b.right() + 1, b.bottom() + 1);
    *rect = RECT{std::min(a.x(), c.x()), std::min(a.y(), c.y()), std::max(a.x(), c.x()), std::max(a.y(), c.y())};
    return qm::ui::RegionType(v);
}

BOOL CDC::PtVisible(int x, int y) const
{
    return m_impl->Visible().contains(m_impl->ToDevice(x, y));
}

BOOL CDC::RectVisible(LPCRECT rect) const
{
    return rect && m_impl->Visible().intersects(m_impl->DeviceRect(rect->left, rect->top, rect->right, rect->bottom));
}

// ---- pixels ----

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    qm::ui::DibAccess section(m_impl->SelectedBitmap(), true);
    QImage* img = m_impl->Surface();
    QPoint p = m_impl->ToDevice(x, y);
    if (!img || !m_impl->Visible().contains(p))
        return CLR_INVALID;
    QRgb value = qm::ui::ToQRgb(color);
    if (m_impl->SurfaceIsMono())
        value = qGray(value) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    img->setPixel(p, value);
    m_impl->NoteDrawn();
    return qm::ui::FromQRgb(value);
}

COLORREF CDC::GetPixel(int x, int y) const
{
    qm::ui::DibAccess section(m_impl->SelectedBitmap(), false);
    QImage* img = m_impl->Surface();
    QPoint p = m_impl->ToDevice(x, y);
    if (!img || !m_impl->Visible().contains(p))
        return CLR_INVALID;
    return qm::ui::FromQRgb(img->pixel(p));
}

BOOL SaveDCToPng(const CDC& dc, const char* path)
{
    QImage* img = dc.GetImage();
    return img && path && img->save(QString::fromUtf8(path), "PNG");
}

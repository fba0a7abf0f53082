/*
 * Keeps the data behind pen, brush, font, bitmap and region handles and the C++ wrappers that
 * stand for it. A handle is the raw address of the data, or of the DIB section that a bitmap
 * draws, so SharedData has to find the owning shared_ptr again through the stock table or the
 * wrapper. WrapperFor makes a wrapper when there is none; that wrapper and the data then hold each
 * other, which keeps a detached handle alive until DestroyObject breaks the loop. Stock objects
 * are made once per index and stay in their table.
 */
#include <QApplication>
#include <QGuiApplication>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "dib_surface.h"
#include "gdi_object_data.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/gdi_pen.h"
#include "platform/ui/gdi_region.h"

namespace qm::ui {

namespace {

BOOL DestroyObject(qm::platform::GdiHandleHeader* object);
int DescribeObject(const qm::platform::GdiHandleHeader* object, int size, void* out);
// Declared ahead of the function bodies because the constructor below puts this table's address
// into the header of each object.
const qm::platform::GdiObjectOps kObjectOps{&DestroyObject, &DescribeObject};

}  // namespace

// SharedData and FromHandle compare this marker before they read a field that lies beyond the
// common header.
GdiObjectData::GdiObjectData(GdiKind k)
    : qm::platform::GdiHandleHeader{qm::platform::kUiGdiObjectMarker, &kObjectOps}, kind(k)
{
}

void EnsureGuiApplication()
{
    // The one application of the process (offscreen when there is no display).
    if (!QCoreApplication::instance())
        qm::platform::ui::EnsureApplication();
}

namespace {

std::shared_ptr<GdiObjectData> MakeStock(int index)
{
    auto brush = [](COLORREF color, UINT style = BS_SOLID) {
        auto d = std::make_shared<GdiObjectData>(GdiKind::Brush);
        d->brushStyle = style;
        d->brushColor = color;
        return d;
    };
    auto pen = [](COLORREF color, UINT style = PS_SOLID) {
        auto d = std::make_shared<GdiObjectData>(GdiKind::Pen);
        d->penStyle = style;
        d->penColor = color;
        // Stock pens report width 0, unlike the default of 1 in GdiObjectData.
        d->penWidth = 0;
        return d;
    };
    auto font = [](LONG height, LONG weight, BYTE pitch, const char* face) {
        auto d = std::make_shared<GdiObjectData>(GdiKind::Font);
        d->font.lfHeight = height;
        d->font.lfWeight = weight;
        d->font.lfCharSet = DEFAULT_CHARSET;
        d->font.lfPitchAndFamily = pitch;
        // The record starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
        // stays terminated.
        std::strncpy(d->font.lfFaceName, face, LF_FACESIZE - 1);
        return d;
    };
    std::shared_ptr<GdiObjectData> d;
    switch (index) {
    case WHITE_BRUSH: d = brush(RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: d = brush(RGB(192, 192, 192)); break;
    case GRAY_BRUSH: d = brush(RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: d = brush(RGB(64, 64, 64)); break;
    case BLACK_BRUSH: d = brush(RGB(0, 0, 0)); break;
    case NULL_BRUSH: d = brush(0, BS_NULL); break;
    case DC_BRUSH: d = brush(RGB(255, 255, 255)); break;
    case WHITE_PEN: d = pen(RGB(255, 255, 255)); break;
    case BLACK_PEN: d = pen(RGB(0, 0, 0)); break;
    case NULL_PEN: d = pen(0, PS_NULL); break;
    case DC_PEN: d = pen(RGB(0, 0, 0)); break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: d = font(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"); break;
    case ANSI_VAR_FONT: d = font(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"); break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: d = font(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"); break;
    case DEFAULT_GUI_FONT: d = font(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"); break;
    default: return nullptr;
    }
    // From here on the data counts as stock: DestroyObject leaves it alone and SharedData finds it
    // by index instead of by wrapper.
    d->stockIndex = index;
    return d;
}

std::mutex& StockMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

std::shared_ptr<GdiObjectData> StockData(int index)
{
    // Brushes for system colours have a table and a lock of their own; index 1005, for example,
    // becomes colour 5.
    if (index >= kSysColorBrushBase)
        return SysColorBrushData(index - kSysColorBrushBase);
    static std::map<int, std::shared_ptr<GdiObjectData>> stock;
    // Held over both lookup and creation, so that two threads asking for the same index get the
    // same handle.
    std::lock_guard lock(StockMutex());
    auto it = stock.find(index);
    if (it != stock.end())
        return it->second;
    // An unknown index gives null and is not stored.
    auto d = MakeStock(index);
    if (d)
        stock.emplace(index, d);
    return d;
}

// Handles are raw pointers; the owning shared_ptr is found through the
// wrapper (or the stock table) that holds it.
std::shared_ptr<GdiObjectData> SharedData(HGDIOBJ handle)
{
    // Sections are tested first because their handle is the section's address, not that of a
    // GdiObjectData.
    if (auto* section = qm::platform::MutableDibSectionOf(handle))
        return DibData(section);
    if (!handle || handle->marker != qm::platform::kUiGdiObjectMarker)
        return nullptr;
    if (handle->stockIndex >= 0)
        return StockData(handle->stockIndex);
    // Without a wrapper there is no way from the raw address to a shared_ptr, so data held only by
    // a device context is not found.
    if (handle->wrapper)
        return handle->wrapper->Data();
    return nullptr;
}

}  // namespace qm::ui

using qm::ui::GdiKind;
using qm::ui::GdiObjectData;

void CGdiObject::SetData(std::shared_ptr<GdiObjectData> data)
{
    // Others may go on sharing the old data, so it must not keep pointing at this object. Setting
    // the same data again is fine: the link is cut here and restored below.
    if (m_data && m_data->wrapper == this)
        m_data->wrapper = nullptr;
    m_data = std::move(data);
    m_hObject = qm::ui::HandleOf(m_data.get());
    // A section's wrapper is the one its link made: others only share it.
    if (m_data && !m_data->dib && (!m_data->wrapper || m_data->stockIndex < 0))
        m_data->wrapper = this;
}

// For data without a section this gives up only this object's share; a device context that still
// holds the data keeps it alive. Returns FALSE when the object is already empty.
BOOL CGdiObject::DeleteObject()
{
    if (!m_data)
        return FALSE;
    if (m_data->dib) {
        // As in MFC the section itself goes (refused while a context has it
        // selected). The wrapper the layer handed out is freed by that, so
        // nothing of this object is touched afterwards.
        HGDIOBJ handle = m_hObject;
        if (m_data->wrapper == this)
            return ::DeleteObject(handle);
        // The share is dropped first, so this object is empty whatever the call returns.
        m_data.reset();
        m_hObject = nullptr;
        return ::DeleteObject(handle);
    }
    SetData(nullptr);
    return TRUE;
}

BOOL CGdiObject::CreateStockObject(int index)
{
    auto d = qm::ui::StockData(index);
    if (!d)
        return FALSE;
    // Stock wrappers are the ones FromHandle gives; a caller's copy only shares.
    m_data = d;
    m_hObject = d.get();
    return TRUE;
}

// Shares the data and copies nothing. If the handle leads to no data, the object keeps what it
// held.
BOOL CGdiObject::Attach(HGDIOBJ handle)
{
    auto d = qm::ui::SharedData(handle);
    if (!d)
        return FALSE;
    SetData(d);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    // Stock data is held by its table and needs no further owner.
    if (m_data && m_data->stockIndex < 0) {
        // The data stays alive, held by a wrapper of its own, until
        // DeleteObject(handle).
        if (m_data->wrapper == this)
            m_data->wrapper = nullptr;
        // The link to this object had to be cut first: WrapperFor would otherwise return this
        // object, and the reset below could free the data while the caller holds its handle.
        qm::ui::WrapperFor(m_data);
    }
    m_data.reset();
    m_hObject = nullptr;
    return h;
}

DWORD CGdiObject::GetObjectType() const
{
    if (!m_data)
        return 0;
    switch (m_data->kind) {
    case GdiKind::Pen: return OBJ_PEN;
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Font: return OBJ_FONT;
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Region: return OBJ_REGION;
    }
    return 0;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle)
{
    // A DIB section of the core layer is drawn through a bitmap of this layer.
    if (qm::platform::DibSectionOf(handle))
        return qm::ui::WrapperFor(qm::ui::SharedData(handle));
    if (!handle || handle->marker != qm::platform::kUiGdiObjectMarker)
        return nullptr;
    if (handle->wrapper)
        return handle->wrapper;
    // Among marked handles this serves stock data that has no wrapper yet; other data without one
    // gives null from SharedData, and so null here.
    return qm::ui::WrapperFor(qm::ui::SharedData(handle));
}

CGdiObject* qm::ui::WrapperFor(const std::shared_ptr<GdiObjectData>& d)
{
    if (!d)
        return nullptr;
    if (d->wrapper)
        return d->wrapper;
    std::unique_ptr<CGdiObject> w;
    // The class has to match the kind, since calls such as CPen::FromHandle use dynamic_cast on
    // the result.
    switch (d->kind) {
    case GdiKind::Pen: w = std::make_unique<CPen>(); break;
    case GdiKind::Brush: w = std::make_unique<CBrush>(); break;
    case GdiKind::Font: w = std::make_unique<CFont>(); break;
    case GdiKind::Bitmap: w = std::make_unique<CBitmap>(); break;
    case GdiKind::Region: w = std::make_unique<CRgn>(); break;
    }
    // Set directly because SetData does not register a wrapper for data that draws a section.
    w->m_data = d;
    w->m_hObject = HandleOf(d.get());
    d->wrapper = w.get();
    // Data and wrapper now own each other. Dropping outside shares no longer frees them;
    // ownWrapper has to be released.
    d->ownWrapper = std::move(w);
    return d->wrapper;
}

CGdiObject::~CGdiObject()
{
    if (m_data && m_data->dib && m_data->wrapper != this) {
        // An attached section is deleted with its wrapper, as in MFC.
        HGDIOBJ handle = m_hObject;
        m_data.reset();
        ::DeleteObject(handle);
        return;
    }
    // The data may outlive this wrapper, for instance while selected in a context, and must not
    // point to a destroyed object.
    if (m_data && m_data->wrapper == this)
        m_data->wrapper = nullptr;
}

HGDIOBJ GetStockObject(int index)
{
    // The raw pointer stays valid because the table keeps its share; an unknown index gives null.
    return qm::ui::StockData(index).get();
}

namespace qm::ui {

namespace {

// DeleteObject of an object of this layer (reached through its header).
BOOL DestroyObject(qm::platform::GdiHandleHeader* object)
{
    auto* handle = static_cast<GdiObjectData*>(object);
    // Deleting a stock object reports success and changes nothing.
    if (handle->stockIndex >= 0)
        return TRUE;
    if (handle->ownWrapper) {
        // Releasing the owned wrapper may free the data itself.
        auto w = std::move(handle->ownWrapper);
        // Cleared while the local pointer still keeps wrapper and data alive; both shares go when
        // it leaves scope, and the data with them unless someone else holds it.
        handle->wrapper = nullptr;
        return TRUE;
    }
    // This wrapper belongs to a caller, so it is emptied, not freed.
    if (handle->wrapper)
        return handle->wrapper->DeleteObject();
    return FALSE;
}

// A null buffer asks for the size needed. A buffer that is too small gets nothing and gives 0,
// never a partial record.
template <class T>
int CopyRecord(const T& record, int size, void* out)
{
    if (!out)
        return static_cast<int>(sizeof record);
    if (size < static_cast<int>(sizeof record))
        return 0;
    std::memcpy(out, &record, sizeof record);
    return static_cast<int>(sizeof record);
}

int DescribeObject(const qm::platform::GdiHandleHeader* object, int size, void* out)
{
    const auto* d = static_cast<const GdiObjectData*>(object);
    switch (d->kind) {
    case GdiKind::Pen: return CopyRecord(LOGPEN{static_cast<UINT>(d->penStyle), POINT{d->penWidth, 0}, d->penColor}, size, out);
    case GdiKind::Brush:
        return CopyRecord(LOGBRUSH{d->brushStyle, d->brushColor, static_cast<ULONG_PTR>(d->hatch)}, size, out);
    case GdiKind::Font: return CopyRecord(d->font, size, out);
    case GdiKind::Bitmap: {
        BITMAP bitmap{};
        bitmap.bmWidth = d->image.width();
        bitmap.bmHeight = d->image.height();
        // Rows are rounded up to whole 16-bit words: 3 pixels of 24 bits are 72 bits, (72 + 15) /
        // 16 = 5 words, so 10 bytes.
        bitmap.bmWidthBytes = ((d->image.width() * d->bitsPixel + 15) / 16) * 2;
        bitmap.bmPlanes = 1;
        bitmap.bmBitsPixel = static_cast<WORD>(d->bitsPixel);
        return CopyRecord(bitmap, size, out);
    }
    case GdiKind::Region: return 0;
    }
    return 0;
}

}  // namespace

}  // namespace qm::ui


// The data behind a GDI handle, shared by the wrapper and the device
// contexts that have it selected.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>

#include <memory>

#include "platform/ui/gdi_object.h"
#include "platform/ui/gdi_types.h"

namespace qm::ui {

enum class GdiKind { Pen, Brush, Font, Bitmap, Region };

// Begins with the core layer's handle header, so that a handle reaching code
// that only knows DIB sections is told apart from one.
struct GdiObjectData : qm::platform::GdiHandleHeader {
    explicit GdiObjectData(GdiKind k);
    GdiKind kind;
    int stockIndex = -1;  // >= 0 for stock objects, which are never freed

    UINT penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF penColor = 0;

    UINT brushStyle = BS_SOLID;
    COLORREF brushColor = 0;
    int hatch = HS_HORIZONTAL;
    QImage pattern;

    LOGFONT font{};

    QImage image;  // Format_RGB32
    int bitsPixel = 32;
    // A bitmap that draws a DIB section: `image` is either the section's own
    // bits (inPlace) or a copy kept in step by DibAccess.
    qm::platform::DibSection* dib = nullptr;
    bool dibInPlace = false;
    int dibAccessDepth = 0;
    bool dibDirty = false;

    QRegion region;

    // The C++ wrapper handed out for this handle: the one that created it
    // while it lives, else one made on demand and owned here.
    CGdiObject* wrapper = nullptr;
    std::unique_ptr<CGdiObject> ownWrapper;
};

// Stock objects have stockIndex >= 0; system-colour brushes count from here.
constexpr int kSysColorBrushBase = 1000;
std::shared_ptr<GdiObjectData> StockData(int index);
std::shared_ptr<GdiObjectData> SysColorBrushData(int colorIndex);
std::shared_ptr<GdiObjectData> SharedData(HGDIOBJ handle);
// The handle callers see: a section's own address for a bitmap drawing one.
inline HGDIOBJ HandleOf(GdiObjectData* data)
{
    return data && data->dib ? reinterpret_cast<HGDIOBJ>(data->dib) : data;
}
// The wrapper for data a device context holds (made on demand).
CGdiObject* WrapperFor(const std::shared_ptr<GdiObjectData>& data);

// Fonts and colours need a QGuiApplication; one is made when none exists.
void EnsureGuiApplication();
QFont MakeQFont(const LOGFONT& font, double deviceScale);
inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQRgb(QRgb p) { return RGB(qRed(p), qGreen(p), qBlue(p)); }

}  // namespace qm::ui

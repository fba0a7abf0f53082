// The state behind a CDC, shared by the dc_*.cpp files.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dib_surface.h"
#include "gdi_object_data.h"
#include "platform/ui/dc.h"

namespace qm::ui {

constexpr int kScreenDpi = 96;

int RegionType(const QRegion& region);
// Hands the windows' erase step a device context (done once, by the first CDC).
void RegisterWindowDCs();

enum Slot { kPen, kBrush, kFont, kBitmap, kSlots };

// A printer behind a device context (printer_dc.cpp).
struct PrinterTarget;

}  // namespace qm::ui

struct CDC::Impl {
    struct State {
        std::shared_ptr<qm::ui::GdiObjectData> objects[qm::ui::kSlots];
        COLORREF text = RGB(0, 0, 0);
        COLORREF bk = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        int stretchMode = BLACKONWHITE;
        int polyFill = ALTERNATE;
        UINT textAlign = TA_LEFT | TA_TOP;
        POINT brushOrg{0, 0};
        POINT position{0, 0};
        int mapMode = MM_TEXT;
        POINT windowOrg{0, 0};
        POINT viewportOrg{0, 0};
        SIZE windowExt{1, 1};
        SIZE viewportExt{1, 1};
        std::optional<QRegion> clip;  // device pixels; none = everything
    };

    State s;
    std::vector<State> saved;
    // The 1 x 1 bitmap a memory context starts with. Windows' is a stock
    // object; this one is the context's own and goes with it, also when
    // SelectObject handed it out and so gave it a wrapper of its own.
    std::shared_ptr<qm::ui::GdiObjectData> ownBitmap;
    void ReleaseOwnBitmap();
    ~Impl() { ReleaseOwnBitmap(); }
    bool created = false;
    bool memory = false;
    // Set on first use from fetch, when the context was attached on demand.
    mutable QImage* attached = nullptr;
    mutable QImage* (*fetch)(void* context) = nullptr;
    void* fetchContext = nullptr;
    // Set for a printer context: drawing goes to the painter of its open page.
    std::shared_ptr<qm::ui::PrinterTarget> printer;
    QPainter* PagePainter() const;
    // The printable area in device pixels (empty without a printer).
    QRect PrinterArea() const;
    int dpi = qm::ui::kScreenDpi;
    mutable bool drawn = false;  // set by every call that changes pixels
    // The blocks marked for what is drawn; a shape whose own pixels were
    // marked sets shapeMarked for its painting, anything else marks all.
    CDrawnSpans* spans = nullptr;
    // Takes the pixels of the shapes it can (see CDC::SetSpanSink), until
    // anything is painted or the surface is lent out (GetImage).
    CSpanSink* spanSink = nullptr;
    mutable bool lent = false;
    mutable bool shapeMarked = false;
    void NoteDrawn() const;

    QImage* Surface() const;
    // The selected bitmap when drawing goes into it (for DibAccess).
    std::shared_ptr<qm::ui::GdiObjectData> SelectedBitmap() const
    {
        return attached || !memory ? nullptr : s.objects[qm::ui::kBitmap];
    }
    bool SurfaceIsMono() const;
    void Reset();

    // Logical to device scale and back.
    double ScaleX() const;
    double ScaleY() const;
    QPointF ToDeviceF(double x, double y) const;
    QPoint ToDevice(int x, int y) const;
    QPoint ToLogical(int x, int y) const;
    // A logical rectangle as device pixels, normalised, right/bottom excluded.
    QRect DeviceRect(int left, int top, int right, int bottom) const;

    // The device area drawing may touch: the image, cut by the clip region.
    QRegion Visible() const;

    QPen MakePen() const;
    QBrush MakeBrush(const qm::ui::GdiObjectData* brush) const;
    QFont DeviceFont() const;

    // Paints with the pen and brush; a binary raster operation other than
    // R2_COPYPEN is applied through a layer covering bounds (device pixels).
    bool Paint(const QRect& bounds, const std::function<void(QPainter&)>& draw) const;
    // Paints ignoring the raster operation (text, brushes of FillRect).
    bool PaintDirect(const std::function<void(QPainter&)>& draw) const;
    // Fills device pixels with a brush (its hatch gaps in the background colour when opaque).
    void FillDevice(const QRegion& area, const qm::ui::GdiObjectData* brush, bool opaqueHatch) const;
    // The blits: the source is another context (logical units of its own) or
    // a picture (device pixels, its whole size).
    BOOL StretchFrom(int x, int y, int width, int height, const Impl* src, const QImage* picture, bool pictureMono,
                     int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop);
    // Ternary raster operation over a device rectangle; src/pattern as given.
    void Blend(const QRect& dest, const QImage* src, const QImage* pattern, DWORD rop) const;
};

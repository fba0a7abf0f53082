// CRgn: areas in device units for clipping, hit tests and filling.
#pragma once

#include "platform/ui/gdi_object.h"

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateEllipticRgnIndirect(LPCRECT rect);
    // fillMode ALTERNATE or WINDING.
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    // This region becomes src1 <mode> src2 (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF,
    // RGN_COPY); it must have been created. Returns the region type or RGN_ERROR.
    int CombineRgn(const CRgn* src1, const CRgn* src2, int mode);
    int CopyRgn(const CRgn* src);
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(LPCRECT rect);
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const;
    BOOL RectInRegion(LPCRECT rect) const;
    BOOL EqualRgn(const CRgn* other) const;
    int OffsetRgn(int dx, int dy);
    int OffsetRgn(POINT offset);
    int GetRgnBox(LPRECT rect) const;
    static CRgn* FromHandle(HRGN handle);
};

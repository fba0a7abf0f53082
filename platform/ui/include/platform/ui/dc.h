// CDC: a device context. Drawing goes into an image: the bitmap selected
// into a memory DC, or an image the context was attached to (a window's
// backing image, a printer page). Coordinates are logical units turned into
// device pixels by the mapping mode; clip regions are in device pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/cstring.h"
#include "platform/geometry.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/gdi_pen.h"
#include "platform/ui/gdi_region.h"
#include "platform/ui/gdi_types.h"
#include "platform/ui/printer_settings.h"

class QImage;

class CDrawnSpans;
class CSpanSink;

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }  // NOLINT: implicit as in MFC
    static CDC* FromHandle(HDC dc);

    // A memory DC holding a 1x1 monochrome bitmap until one is selected.
    // The other DC only lends its resolution (null: the screen).
    BOOL CreateCompatibleDC(CDC* dc);
    // "DISPLAY" gives a context for the screen's resolution (for measuring).
    // Any other driver: a context for the printer (print queue) named by
    // device, set up from initData (an OPPDeviceMode; null: the queue's
    // defaults); with output, the printer's pages go into that PDF file and
    // the printer need not exist. Drawing goes straight to the page's
    // painter, so text stays text; reading pixels back is refused.
    BOOL CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* initData);
    // Printing: a job id above 0, or an error (<= 0). A context destroyed or
    // deleted with its document open aborts it.
    int StartDoc(const DOCINFO* document);
    int StartDoc(LPCTSTR documentName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    BOOL IsPrinterDC() const;
    BOOL DeleteDC();
    // Draws into an image owned by someone else, kept alive by them for as
    // long as this context uses it; dpi 0 means 96.
    void AttachImage(QImage* image, int dpi = 0);
    // Draws into an image that fetch (given context) hands over only when the
    // context first draws or reads pixels, so measuring fetches none; null
    // from fetch leaves nothing to draw on. clip (device pixels, null: all)
    // bounds the drawing from the start.
    void AttachImageOnDemand(QImage* (*fetch)(void* context), void* context, const RECT* clip = nullptr);
    void DetachImage();
    // The image being drawn into (null when none).
    QImage* GetImage() const;
    BOOL IsMemoryDC() const;
    // Whether anything was drawn since the image was attached.
    BOOL HasDrawn() const;
    // While set (null: no longer), every call that changes pixels marks
    // them in spans, which is in device pixels of the surface drawn into.
    void SetDrawnSpans(CDrawnSpans* spans);
    // While set (null: no longer), and until anything is painted onto the
    // surface, the lines, polylines and hollow polygons and ellipses of a
    // wide solid pen drawn with R2_COPYPEN and no clip region are not
    // painted: their pixels go to the sink, run by run, as the painting
    // would have set them. Whatever the sink refuses is painted as before.
    void SetSpanSink(CSpanSink* sink);

    // Objects. Each returns the object it replaced (null on failure).
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* object);
    // Regions select as the clip region; returns the region type.
    int SelectObject(CRgn* region);
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // State.
    int SaveDC();
    // -1: the last saved state; n > 0: the state SaveDC returned n for.
    BOOL RestoreDC(int savedDC);
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const;
    CPoint SetBrushOrg(int x, int y);
    CPoint GetBrushOrg() const;
    int GetDeviceCaps(int index) const;

    // Mapping.
    int SetMapMode(int mode);
    int GetMapMode() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
    CPoint GetWindowOrg() const;
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    CPoint GetViewportOrg() const;
    CPoint OffsetViewportOrg(int dx, int dy);
    // Extents count only in MM_ISOTROPIC and MM_ANISOTROPIC.
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
    CSize GetWindowExt() const;
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
    CSize GetViewportExt() const;
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rect) const;
    void DPtoLP(SIZE* size) const;
    void LPtoDP(LPPOINT points, int count = 1) const;
    void LPtoDP(LPRECT rect) const;
    void LPtoDP(SIZE* size) const;

    // Clipping (regions in device pixels, rectangles in logical units).
    int SelectClipRgn(CRgn* region);
    int SelectClipRgn(CRgn* region, int mode);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(LPCRECT rect);
    int OffsetClipRgn(int dx, int dy);
    // The clip box in logical units; returns the clip region type.
    int GetClipBox(LPRECT rect) const;
    BOOL PtVisible(int x, int y) const;
    BOOL RectVisible(LPCRECT rect) const;

    // Lines and shapes.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // Draws up to, not including, the end point, which becomes the current position.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    BOOL PolylineTo(const POINT* points, int count);
    BOOL PolyPolyline(const POINT* points, const DWORD* counts, int polylines);
    BOOL Polygon(const POINT* points, int count);
    BOOL PolyPolygon(const POINT* points, const INT* counts, int polygons);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect);
    BOOL RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    BOOL RoundRect(LPCRECT rect, POINT ellipse);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(LPCRECT rect);
    BOOL Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
    BOOL Pie(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
    void FillRect(LPCRECT rect, CBrush* brush);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void InvertRect(LPCRECT rect);
    // Fills with the colour, which becomes the background colour (as in MFC).
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(LPCRECT rect);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
    BOOL PaintRgn(CRgn* region);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT point, COLORREF color) { return SetPixel(point.x, point.y, color); }
    // CLR_INVALID outside the image or the clip region.
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }

    // Blits (ternary raster operations on exact pixels).
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    // A picture (its whole size, device pixels) stretched onto the logical
    // rectangle, as StretchBlt would from a context holding it; a monochrome
    // picture takes the text and background colours.
    BOOL StretchImage(int x, int y, int width, int height, const QImage& source, BOOL sourceMono, DWORD rop);
    // Lends the pixels of the logical rectangle to `write` as rows of
    // 0xFFRRGGBB values (its first row, and the bytes from one row to the
    // next), for a caller that makes the pixels itself and would otherwise
    // copy them in with SRCCOPY. Only where that copy would be a plain one:
    // a colour surface of 32 bits, one device pixel a logical one, the
    // rectangle inside the surface and the clip region; FALSE otherwise,
    // without calling `write`.
    BOOL WriteOwnPixels(int x, int y, int width, int height,
                        const std::function<void(uint8_t* firstRow, size_t rowBytes)>& write);

    // Text.
    BOOL TextOut(int x, int y, const CString& text);
    BOOL TextOut(int x, int y, LPCTSTR text, int count);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const INT* dx = nullptr);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count, const INT* dx = nullptr);
    // Returns the text's height (with DT_VCENTER or DT_BOTTOM the offset from
    // the top to the bottom of the text); DT_CALCRECT only measures into rect.
    int DrawText(const CString& text, LPRECT rect, UINT format);
    int DrawText(LPCTSTR text, int count, LPRECT rect, UINT format);
    CSize GetTextExtent(const CString& text) const;
    CSize GetTextExtent(LPCTSTR text, int count) const;
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(LPTEXTMETRIC metrics) const;
    int GetTextFace(int count, LPTSTR faceName) const;

    struct Impl;

private:
    BOOL CreatePrinterDC(LPCTSTR device, LPCTSTR output, const OPPDeviceMode* settings);
    int PrinterDeviceCaps(int index) const;
    template <class T>
    T* Select(T* object, int slot);
    std::unique_ptr<Impl> m_impl;
};

// Writes the image a device context draws into as a PNG file.
BOOL SaveDCToPng(const CDC& dc, const char* path);

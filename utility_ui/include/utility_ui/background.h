// COSPBackground: how a control, dialog or option page paints its
// background: a solid colour, a bitmap tiled (plainly or mirrored),
// positioned at its natural size or stretched over an area inside margins,
// or a gradient. Tiles can line up with the parent or top-level window so
// neighbouring controls continue one pattern.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "imaging/gradient_image.h"

class CDC;
class CWnd;

// Modes; any value not listed draws a stretched bitmap.
constexpr int OSP_BACKGROUND_SOLID = 0;
constexpr int OSP_BACKGROUND_TILED = 1;
constexpr int OSP_BACKGROUND_POSITIONED = 2;
constexpr int OSP_BACKGROUND_STRETCHED = 3;
constexpr int OSP_BACKGROUND_GRADIENT = 4;

// Alignment of a positioned bitmap; without a flag it is centred.
constexpr int OSP_ALIGN_LEFT = 0x1;
constexpr int OSP_ALIGN_RIGHT = 0x2;
constexpr int OSP_ALIGN_TOP = 0x10;
constexpr int OSP_ALIGN_BOTTOM = 0x20;

// Anchors of the tile grid; any other value means the top-level parent.
constexpr int OSP_ANCHOR_SELF = 0;
constexpr int OSP_ANCHOR_PARENT = 1;
constexpr int OSP_ANCHOR_TOP_LEVEL = 2;

constexpr COLORREF OSP_NO_COLOR = 0xFFFFFFFFu;

class COSPBackground {
public:
    // Solid COLOR_BTNFACE until told otherwise (tiled mode without a bitmap).
    COSPBackground();
    ~COSPBackground();
    COSPBackground(const COSPBackground&) = delete;
    COSPBackground& operator=(const COSPBackground&) = delete;

    // Everything but the identifiers and the no-clip flag; the gradient is cloned.
    void Assign(const COSPBackground& other);
    void CopyFrom(const COSPBackground* other);

    void SetColor(COLORREF color) { m_color = color; }
    // The background colour of the window's device context.
    void SetColorFromWindow(CWnd* window);
    void SetSolid() { m_mode = OSP_BACKGROUND_SOLID; }
    // Loads the bitmap resource through the bitmap manager (-1 when it
    // cannot be loaded); the mode stays.
    void SetBitmap(UINT resourceId);
    void SetPositioned(int alignment);
    void SetStretch(BOOL stretch) { m_stretch = static_cast<BYTE>(stretch); }
    // Gradient mode with a new gradient of a COIPGradientImage type (its
    // pixels are made when first drawn, at the client's size).
    void SetGradient(COLORREF first, COLORREF second, int kind);
    void UseGradient() { m_mode = OSP_BACKGROUND_GRADIENT; }
    void SetAnchor(int anchor) { m_anchor = anchor; }
    void SetNoClip(BOOL noClip) { m_noClip = static_cast<BYTE>(noClip); }

    // Paints the rectangle by mode; FALSE without a device context or an
    // existing window.
    BOOL Draw(CWnd* window, CDC* dc, const RECT& rect);
    BOOL DrawClient(CWnd* window, CDC* dc);
    // FALSE also when the clip region is empty or in error.
    BOOL DrawClipBox(CWnd* window, CDC* dc);

    // Where the bitmap grid starts in the window's coordinates.
    CPoint GetTileOrigin(CWnd* window) const;
    // The area a positioned or stretched bitmap covers in the client area.
    CRect GetBitmapRect(CWnd* window) const;

    int m_bitmap = -1;
    COLORREF m_color;
    COLORREF m_transparentColor = OSP_NO_COLOR;
    std::unique_ptr<COIPGradientImage> m_gradient;
    BYTE m_noClip = FALSE;
    int m_id1 = 0;
    int m_id2 = 0;
    BOOL m_default = FALSE;
    int m_mode = OSP_BACKGROUND_TILED;
    BOOL m_stretch = TRUE;
    int m_alignment = 0;
    int m_anchor = OSP_ANCHOR_SELF;
    BOOL m_mirror = FALSE;
    BOOL m_percentMargins = FALSE;
    int m_marginLeft = 0;
    int m_marginRight = 0;
    int m_marginBottom = 0;
    int m_marginTop = 0;

private:
    void DrawSolid(CDC* dc, const RECT& rect) const;
    void DrawTiled(CWnd* window, CDC* dc, const RECT& rect) const;
    void DrawPositioned(CWnd* window, CDC* dc, const RECT& rect) const;
    void DrawGradient(CWnd* window, CDC* dc, const RECT& rect) const;
};

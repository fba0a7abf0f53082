/*
 * Fills a window with a grid of copies of one picture and lets the user pick a size in columns and
 * rows with the mouse. The layout is cached: a new picture, a resize or a move clears layoutValid,
 * and the next paint, mouse move or press computes it again. Moving the mouse with the left button
 * up sets the hot cell and reports it to the hover window. A press fixes the hot cell, and a
 * release on that same cell reports it to the selection window.
 */
#include "controls/grid_size_selection.h"

#include "controls/offscreen_dc.h"
#include "controls/picture_resource.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/background_drawing.h"

COCTRLPGridSizeSelection::COCTRLPGridSizeSelection() = default;

COCTRLPGridSizeSelection::~COCTRLPGridSizeSelection() = default;

BOOL COCTRLPGridSizeSelection::SetPicture(UINT resourceId, COLORREF transparent)
{
    if (!OCTRLPLoadPictureResource(resourceId, picture, pictureInfo))
        return FALSE;
    transparentColor = transparent;
    // The cell size comes from the picture, so the old grid no longer fits.
    layoutValid = FALSE;
    if (GetSafeHwnd())
        Invalidate(FALSE);
    return TRUE;
}

void COCTRLPGridSizeSelection::SetHoverNotify(CWnd* window, UINT message)
{
    hoverWindow = window;
    hoverMessage = message;
}

void COCTRLPGridSizeSelection::SetSelectNotify(CWnd* window, UINT message)
{
    selectionWindow = window;
    selectionMessage = message;
}

void COCTRLPGridSizeSelection::Enable(BOOL enable)
{
    EnableWindow(enable);
    Invalidate(FALSE);
}

// Centres as many whole cells as fit. With a picture 16 wide, a gap of 2 and a client 100 wide
// there are 100 / 18 = 5 columns, 88 pixels wide without the last gap, starting at (100 - 90 + 2)
// / 2 = 6 and ending at 94.
void COCTRLPGridSizeSelection::ComputeLayout()
{
    if (!GetSafeHwnd() || !picture)
        return;
    CRect client;
    GetClientRect(client);
    const int w = pictureInfo.bmWidth, h = pictureInfo.bmHeight;
    rows = client.Height() / (h + kGap);
    columns = client.Width() / (w + kGap);
    if (rows == 0 || columns == 0) {
        // Without room for a single cell the layout stays invalid, so OnPaint draws the background
        // alone.
        layoutValid = FALSE;
        return;
    }
    const int width = columns * (w + kGap) - kGap, height = rows * (h + kGap) - kGap;
    const int dx = (client.Width() - columns * (w + kGap) + kGap) / 2;
    const int dy = (client.Height() - rows * (h + kGap) + kGap) / 2;
    gridRect = CRect(dx, dy, dx + width, dy + height);
    layoutValid = TRUE;
}

// Points outside the grid are clamped to the nearest edge cell, and a point in a gap counts for
// the cell before it. With left 6, step 18 and 5 columns, x = 50 gives 44 / 18 = column 2, and x =
// 200 gives column 4.
CPoint COCTRLPGridSizeSelection::HitTest(CPoint point) const
{
    const int w = pictureInfo.bmWidth + kGap, h = pictureInfo.bmHeight + kGap;
    const auto axis = [](int v, int low, int high, int step, int count) {
        if (v < low)
            return 0;
        if (v > high)
            return count - 1;
        return step > 0 ? (v - low) / step : 0;
    };
    return CPoint(axis(point.x, gridRect.left, gridRect.right, w, columns),
                  axis(point.y, gridRect.top, gridRect.bottom, h, rows));
}

void COCTRLPGridSizeSelection::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(client);
    COCTRLPOffscreenDC offscreen(&dc, client);
    if (!offscreen.IsReady())
        return;
    CDC& memory = *offscreen.Memory();
    background.Draw(this, &memory, client);
    if (!layoutValid)
        ComputeLayout();
    if (picture && layoutValid) {
        const bool enabled = IsWindowEnabled() != FALSE;
        const int w = pictureInfo.bmWidth, h = pictureInfo.bmHeight;
        CBrush frame;
        frame.CreateSolidBrush(RGB(128, 128, 128));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int x = gridRect.left + c * (w + kGap), y = gridRect.top + r * (h + kGap);
                if (!enabled) {
                    OSPEmbossBitmap(&memory, picture.get(), x, y, GetSysColor(COLOR_BTNHIGHLIGHT),
                                    GetSysColor(COLOR_BTNSHADOW));
                } else if (transparentColor == OSP_NO_COLOR) {
                    CDC source;
                    source.CreateCompatibleDC(&memory);
                    CBitmap* previous = source.SelectObject(picture.get());
                    memory.BitBlt(x, y, w, h, &source, 0, 0, SRCCOPY);
                    // The picture must leave this DC before the next cell selects it into another
                    // one.
                    source.SelectObject(previous);
                } else {
                    OSPDrawTransparentBitmap(&memory, picture.get(), x, y, transparentColor);
                }
                const CRect cell(x, y, x + w, y + h);
                memory.FrameRect(cell, &frame);
                // The inverted block runs from the top left cell to the hot cell inclusive: hot
                // column 2 and hot row 1 mark 3 by 2 cells.
                if (enabled && c <= hotColumn && r <= hotRow)
                    memory.InvertRect(cell);
            }
        }
    }
}

// OnPaint draws the background itself, so erasing first would only cause flicker.
BOOL COCTRLPGridSizeSelection::OnEraseBkgnd(CDC*) { return TRUE; }

void COCTRLPGridSizeSelection::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    layoutValid = FALSE;
    Invalidate(FALSE);
}

void COCTRLPGridSizeSelection::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    layoutValid = FALSE;
    Invalidate(FALSE);
}

void COCTRLPGridSizeSelection::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    Invalidate(TRUE);
}

void COCTRLPGridSizeSelection::OnMouseMove(UINT flags, CPoint point)
{
    // While the left button is down the hot cell stays as pressed, which gives OnLButtonUp
    // something to compare the release with.
    if (!(flags & MK_LBUTTON)) {
        if (!layoutValid)
            ComputeLayout();
        const CPoint cell = HitTest(point);
        hotColumn = cell.x;
        hotRow = cell.y;
        // Cells count from 0 but the message carries a size, so column 2, row 1 is sent as 3 and
        // 2.
        if (hoverWindow != nullptr)
            hoverWindow->SendMessage(hoverMessage, static_cast<WPARAM>(hotColumn + 1), hotRow + 1);
        // SendMessage returns only after the receiver has run, and the receiver may have destroyed
        // this window.
        if (GetSafeHwnd())
            Invalidate(FALSE);
    }
    CWnd::OnMouseMove(flags, point);
}

void COCTRLPGridSizeSelection::OnLButtonDown(UINT flags, CPoint point)
{
    // With the capture, the release arrives here even when the mouse has left the window.
    SetCapture();
    if (!layoutValid)
        ComputeLayout();
    const CPoint cell = HitTest(point);
    hotColumn = cell.x;
    hotRow = cell.y;
    CWnd::OnLButtonDown(flags, point);
}

void COCTRLPGridSizeSelection::OnLButtonUp(UINT flags, CPoint point)
{
    // The capture goes before the notification, so the receiver does not run with the mouse still
    // held by this window.
    if (GetCapture() == this)
        ReleaseCapture();
    const CPoint cell = HitTest(point);
    if (cell.x == hotColumn && cell.y == hotRow && selectionWindow != nullptr)
        selectionWindow->SendMessage(selectionMessage, static_cast<WPARAM>(cell.x + 1), cell.y + 1);
    if (GetSafeHwnd())
        CWnd::OnLButtonUp(flags, point);
}

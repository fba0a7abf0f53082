/*
 * Draws a borrowed layout and turns mouse and key input into calls on it. A press picks the drag
 * mode, captures the mouse and anchors the snap grid; moves apply snapped steps or redraw the
 * rubber band; the release completes the edit, repaints and posts the change message. Painting
 * runs from OnPaint through PaintBuffered to Draw, by way of an offscreen buffer. ToLayout and
 * IsSelectedGrip use m_layout unchecked, so their callers test it for null first.
 */
#include "print_layout_control/print_image_layout_control.h"

#include <algorithm>

#include "controls/offscreen_dc.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/wnd_class.h"
#include "print_layout/print_image_layout.h"

COCTRLPPrintImageLayout::COCTRLPPrintImageLayout()
{
    m_background.SetColor(0xFFFFFF);
    m_background.SetSolid();
    m_snap.SetGridSize(kSnapStep);
    m_snap.SetAnchor(-1, -1);
}

COCTRLPPrintImageLayout::~COCTRLPPrintImageLayout() { DestroyWindow(); }

BOOL COCTRLPPrintImageLayout::Create(CWnd* parent, const RECT& rect, UINT id)
{
    WNDCLASS wc{};
    // CS_DBLCLKS is required for OnLButtonDblClk to be called at all.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    // Runs on every Create; AfxRegisterClass also succeeds when the class is already registered.
    if (!AfxRegisterClass(&wc))
        return FALSE;
    return CWnd::Create(kClassName, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

// Gives up the mouse capture while the window still exists and forgets the drag. Without a window
// it answers FALSE, so the destructor can call it after an earlier destroy.
BOOL COCTRLPPrintImageLayout::DestroyWindow()
{
    if (m_dragging && GetSafeHwnd() != nullptr && GetCapture() == this)
        ReleaseCapture();
    m_dragging = FALSE;
    m_pressedTile = nullptr;
    if (GetSafeHwnd() == nullptr)
        return FALSE;
    return CWnd::DestroyWindow();
}

void COCTRLPPrintImageLayout::SetLayout(COPPPrintImageLayout* layout)
{
    m_layout = layout;
    // The pointer came from the former layout's hit test and must not outlive the change.
    m_pressedTile = nullptr;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void COCTRLPPrintImageLayout::SetNotify(UINT message, WPARAM wParam)
{
    m_changeMessage = message;
    m_changeWParam = wParam;
}

void COCTRLPPrintImageLayout::SetDoubleClickNotify(UINT message, WPARAM wParam)
{
    m_doubleClickMessage = message;
    m_doubleClickWParam = wParam;
}

void COCTRLPPrintImageLayout::SetDisplayOptions(BOOL optionA, BOOL optionB)
{
    m_displayOptionA = optionA;
    m_displayOptionB = optionB;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

BOOL COCTRLPPrintImageLayout::EnableControl(BOOL enable)
{
    const BOOL result = EnableWindow(enable);
    Invalidate(FALSE);
    return result;
}

UINT COCTRLPPrintImageLayout::GetDrawFlags() const
{
    // Grid lines and minimum bounds belong to editing, so select-only use leaves them out.
    UINT flags = m_selectOnly ? 0 : COPPPrintImageLayout::DrawGridLines | COPPPrintImageLayout::DrawMinimumBounds;
    if (m_displayOptionA)
        flags |= 1;
    if (m_displayOptionB)
        flags |= 2;
    return flags;
}

void COCTRLPPrintImageLayout::Draw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // The background fills the whole client area before the margin is taken off: a 200 by 100
    // client leaves the layout the rectangle from (25, 25) to (175, 75).
    m_background.Draw(this, dc, client);
    client.DeflateRect(m_margin, m_margin);
    if (m_layout == nullptr)
        return;
    // The same step as the mouse snapping, so the drawn grid matches the size of the moves.
    m_layout->SetGrid(m_gridColor, kSnapStep);
    m_layout->Draw(dc, client, GetDrawFlags());
}

void COCTRLPPrintImageLayout::PaintBuffered(CDC* dc)
{
    COCTRLPOffscreenDC buffer(dc, this);
    if (buffer.IsReady())
        Draw(buffer.Memory());
}

void COCTRLPPrintImageLayout::OnPaint()
{
    CPaintDC dc(this);
    PaintBuffered(&dc);
}

// Answering TRUE skips the default erase, which would flicker; Draw paints the background itself.
// The invalidation makes the next paint cover the whole client area.
BOOL COCTRLPPrintImageLayout::OnEraseBkgnd(CDC*)
{
    Invalidate(FALSE);
    return TRUE;
}

void COCTRLPPrintImageLayout::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Invalidate(FALSE);
}

void COCTRLPPrintImageLayout::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    Invalidate(FALSE);
}

void COCTRLPPrintImageLayout::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    Invalidate(FALSE);
}

CPoint COCTRLPPrintImageLayout::ToLayout(CPoint client) const { return m_layout->DeviceToLayout(client.x, client.y); }

BOOL COCTRLPPrintImageLayout::IsSelectedGrip(CPoint client) const
{
    COPPPrintImageLayoutTileBase* tile = nullptr;
    return m_layout->HitTestResizeHandle(client, &tile);
}

BOOL COCTRLPPrintImageLayout::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (hitTest != HTCLIENT || m_layout == nullptr)
        return CWnd::OnSetCursor(window, hitTest, message);
    const DWORD position = GetMessagePos();
    // The position is in screen coordinates, negative on a monitor left of or above the primary
    // one. The casts keep the sign: a low word of 65436 becomes -100.
    CPoint client(static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)));
    ScreenToClient(&client);
    LPCTSTR shape = IDC_ARROW;
    if (!m_selectOnly) {
        // Tested in the same order as in OnLButtonDown, so the cursor announces the drag a press
        // would start; the arrow over an unselected tile means that a press only selects.
        if (IsSelectedGrip(client)) {
            shape = IDC_SIZENWSE;
        } else if (COPPPrintImageLayoutTileBase* tile = m_layout->HitTest(ToLayout(client))) {
            shape = tile->m_selected ? IDC_SIZEALL : IDC_ARROW;
        } else {
            shape = IDC_CROSS;
        }
    }
    SetCursor(LoadCursor(nullptr, shape));
    return TRUE;
}

void COCTRLPPrintImageLayout::OnLButtonDown(UINT flags, CPoint point)
{
    // A tab stop: the keys reach the control after a click in a dialog.
    SetFocus();
    if (m_layout != nullptr) {
        // Equal points mean that no band is on the screen yet; OnMouseMove relies on this.
        m_pressPoint = m_lastPoint = point;
        m_dragging = TRUE;
        m_pressLayoutPoint = m_lastLayoutPoint = ToLayout(point);
        m_snap.SetAnchor(m_pressLayoutPoint.x, m_pressLayoutPoint.y);
        m_pressedTile = m_layout->HitTest(m_pressLayoutPoint);
        SetCapture();
        // Select-only comes first, so no press in that use can start a move, resize or band.
        // Otherwise a grip wins over the tile under it, and an unselected tile must be selected by
        // one click before another drag can move it.
        if (m_selectOnly)
            m_dragMode = SelectDrag;
        else if (IsSelectedGrip(point))
            m_dragMode = ResizeDrag;
        else if (m_pressedTile != nullptr)
            m_dragMode = m_pressedTile->m_selected ? MoveDrag : SelectDrag;
        else
            m_dragMode = BandDrag;
    }
    CWnd::OnLButtonDown(flags, point);
}

// R2_NOT inverts the pixels under the outline, so drawing the same band a second time removes it.
// The null brush leaves the inside alone.
void COCTRLPPrintImageLayout::DrawBand(CPoint corner)
{
    CClientDC dc(this);
    const int oldMode = dc.SetROP2(R2_NOT);
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    CRect band(m_pressPoint, corner);
    band.NormalizeRect();
    dc.Rectangle(&band);
    dc.SelectObject(oldBrush);
    dc.SetROP2(oldMode);
}

void COCTRLPPrintImageLayout::OnMouseMove(UINT flags, CPoint point)
{
    if (m_layout != nullptr && m_dragging && (flags & MK_LBUTTON) != 0) {
        const CPoint layoutPoint = ToLayout(point);
        const CSize delta = m_snap.Snap(layoutPoint.x, layoutPoint.y, TRUE);
        if (!m_selectOnly) {
            if (m_dragMode == ResizeDrag) {
                m_layout->ResizeSelected(delta.cx, delta.cy);
                Invalidate(FALSE);
            } else if (m_dragMode == MoveDrag) {
                m_layout->MoveSelected(delta.cx, delta.cy);
                Invalidate(FALSE);
            } else if (m_dragMode == BandDrag) {
                // Removes the previous band, if one was drawn, before the new one is drawn.
                if (m_lastPoint != m_pressPoint)
                    DrawBand(m_lastPoint);
                CRect client;
                GetClientRect(&client);
                // Captured moves also arrive from outside the window, so the corner is held
                // inside. The right and bottom edges are exclusive: in a client 200 wide, x = 250
                // becomes 199.
                const CPoint held(std::clamp(point.x, client.left, client.right - 1),
                                  std::clamp(point.y, client.top, client.bottom - 1));
                if (held != m_pressPoint)
                    DrawBand(held);
                m_lastPoint = held;
            }
        }
        m_lastLayoutPoint = layoutPoint;
    }
    CWnd::OnMouseMove(flags, point);
}

void COCTRLPPrintImageLayout::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_layout != nullptr && m_dragging) {
        const CPoint layoutPoint = ToLayout(point);
        const CSize delta = m_snap.Snap(layoutPoint.x, layoutPoint.y, TRUE);
        COPPPrintImageLayoutTileBase* tile = m_layout->HitTest(layoutPoint);
        const BOOL control = (flags & MK_CONTROL) != 0 || GetKeyState(VK_CONTROL) < 0;
        m_dragging = FALSE;
        ReleaseCapture();
        switch (m_dragMode) {
        case ResizeDrag:
            m_layout->ResizeSelected(delta.cx, delta.cy);
            break;
        case MoveDrag:
            // Released exactly where it was pressed, the drag was a click and changes the
            // selection instead of moving tiles.
            if (layoutPoint == m_pressLayoutPoint)
                m_layout->SelectAtPoint(layoutPoint, control, TRUE);
            else
                m_layout->MoveSelected(delta.cx, delta.cy);
            break;
        case SelectDrag:
            // Releasing over another tile than the pressed one selects nothing. Select-only use
            // passes FALSE, so Ctrl has no effect on its clicks.
            if (tile == m_pressedTile)
                m_layout->SelectAtPoint(layoutPoint, m_selectOnly ? FALSE : control, TRUE);
            break;
        case BandDrag: {
            // Built from the real release point, not from the held corner of the drawn band. The
            // band itself is not inverted away; the repaint below covers it.
            CRect band(m_pressLayoutPoint, layoutPoint);
            band.NormalizeRect();
            m_layout->SelectInRect(band, control, TRUE);
            break;
        }
        default:
            break;
        }
        m_pressedTile = nullptr;
        Invalidate(FALSE);
        // Posted after every completed press and release, even when nothing in the layout changed.
        Post(m_changeMessage, m_changeWParam);
    }
    CWnd::OnLButtonUp(flags, point);
}

// The first click of the pair has already run through press and release. The release after the
// double click finds m_dragging FALSE, so it posts no second change message.
void COCTRLPPrintImageLayout::OnLButtonDblClk(UINT flags, CPoint point)
{
    Post(m_doubleClickMessage, m_doubleClickWParam);
    CWnd::OnLButtonDblClk(flags, point);
}

void COCTRLPPrintImageLayout::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Handled keys return before the base class sees them and, unlike mouse edits, post nothing to
    // the owner.
    if (m_layout != nullptr) {
        if (key == VK_BACK || key == VK_DELETE) {
            m_layout->DeleteSelected();
            Invalidate(FALSE);
            return;
        }
        if (key == 'A' && GetKeyState(VK_CONTROL) < 0) {
            m_layout->SelectAll();
            Invalidate(FALSE);
            return;
        }
    }
    CWnd::OnKeyDown(key, repeat, flags);
}

// Posted rather than sent, so the owner reacts after the current mouse handler has finished.
void COCTRLPPrintImageLayout::Post(UINT message, WPARAM wParam)
{
    if (message != 0 && m_notifyWindow != nullptr && m_notifyWindow->GetSafeHwnd() != nullptr)
        m_notifyWindow->PostMessage(message, wParam, 0);
}

#include "utility_ui/scroll_window.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/ui/system_metrics.h"
#include "utility_ui/window_class.h"

namespace {

// Windows' MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    int64_t quotient = product / c;
    const int64_t remainder = product % c;
    if (2 * (remainder < 0 ? -remainder : remainder) >= (c < 0 ? -static_cast<int64_t>(c) : c))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(quotient);
}

CSize ClientSize(const CWnd* w)
{
    CRect r;
    w->GetClientRect(r);
    return r.Size();
}

}  // namespace

BOOL COWPScrollWnd::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle)
{
    if (GetSafeHwnd())
        return TRUE;
    if (!OWPRegisterClass("OWPScrollWnd", CS_OWNDC | CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr))
        return FALSE;
    return CWnd::CreateEx(exStyle, "OWPScrollWnd", "", style, rect, parent, id);
}

void COWPScrollWnd::SetScrollSizes(int width, int height, int pageX, int pageY, int lineX, int lineY)
{
    m_contentWidth = width;
    m_contentHeight = height;
    m_pageX = pageX == 0 ? width / 10 : pageX;
    m_pageY = pageY == 0 ? height / 10 : pageY;
    m_lineX = lineX == 0 ? m_pageX / 10 : lineX;
    m_lineY = lineY == 0 ? m_pageY / 10 : lineY;
    if (GetSafeHwnd()) {
        UpdateBars();
        Invalidate(TRUE);
    }
}

CPoint COWPScrollWnd::GetScrollOrigin() const
{
    CPoint origin(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
    if (m_centreSmall) {
        const CSize client = ClientSize(this);
        if (m_contentWidth < client.cx)
            origin.x = -(client.cx - m_contentWidth) / 2;
        if (m_contentHeight < client.cy)
            origin.y = -(client.cy - m_contentHeight) / 2;
    }
    return origin;
}

void COWPScrollWnd::ScrollTo(int x, int y, BOOL runHooks)
{
    x = std::clamp(x, 0, std::max(0, GetScrollLimit(SB_HORZ)));
    y = std::clamp(y, 0, std::max(0, GetScrollLimit(SB_VERT)));
    const int oldX = GetScrollPos(SB_HORZ), oldY = GetScrollPos(SB_VERT);
    SetScrollPos(SB_HORZ, x);
    SetScrollPos(SB_VERT, y);
    CRect client;
    GetClientRect(client);
    if (runHooks)
        ScrollContent(oldX - x, oldY - y, client, client);
    else
        ScrollWindow(oldX - x, oldY - y, client, client);
}

void COWPScrollWnd::CenterOnPoint(int x, int y)
{
    const DWORD style = GetStyle();
    const CSize client = ClientSize(this);
    const int px = (style & WS_HSCROLL) ? std::clamp(x - client.cx / 2, 0, std::max(0, GetScrollLimit(SB_HORZ))) : 0;
    const int py = (style & WS_VSCROLL) ? std::clamp(y - client.cy / 2, 0, std::max(0, GetScrollLimit(SB_VERT))) : 0;
    SetScrollPos(SB_HORZ, px);
    SetScrollPos(SB_VERT, py);
}

BOOL COWPScrollWnd::OnScroll(UINT code, UINT position, BOOL doScroll)
{
    const int xOrig = GetScrollPos(SB_HORZ), yOrig = GetScrollPos(SB_VERT);
    auto apply = [&](UINT request, int current, int line, int page) -> int {
        switch (request) {
        case SB_LINEUP: return current - line;
        case SB_LINEDOWN: return current + line;
        case SB_PAGEUP: return current - page;
        case SB_PAGEDOWN: return current + page;
        case SB_THUMBTRACK: return static_cast<int>(position);
        case SB_TOP: return 0;
        case SB_BOTTOM: return INT_MAX;
        default: return current;  // the thumb release and unknown codes
        }
    };
    const int x = apply(LOBYTE(code), xOrig, m_lineX, m_pageX);
    const int y = apply(HIBYTE(code), yOrig, m_lineY, m_pageY);
    const BOOL scrolled = OnScrollBy(CSize(x - xOrig, y - yOrig), doScroll);
    if (scrolled && doScroll)
        UpdateWindow();
    return scrolled;
}

BOOL COWPScrollWnd::OnScrollBy(CSize distance, BOOL doScroll)
{
    const DWORD style = GetStyle();
    CScrollBar* hBar = GetScrollBarCtrl(SB_HORZ);
    CScrollBar* vBar = GetScrollBarCtrl(SB_VERT);
    if ((hBar && !reinterpret_cast<CWnd*>(hBar)->IsWindowEnabled()) || (!hBar && !(style & WS_HSCROLL)))
        distance.cx = 0;
    if ((vBar && !reinterpret_cast<CWnd*>(vBar)->IsWindowEnabled()) || (!vBar && !(style & WS_VSCROLL)))
        distance.cy = 0;
    const int xOrig = GetScrollPos(SB_HORZ), yOrig = GetScrollPos(SB_VERT);
    // 64-bit sums: a bottom request adds INT_MAX to the position.
    const int x = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(xOrig) + distance.cx, 0,
                                                       std::max(0, GetScrollLimit(SB_HORZ))));
    const int y = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(yOrig) + distance.cy, 0,
                                                       std::max(0, GetScrollLimit(SB_VERT))));
    if (x == xOrig && y == yOrig)
        return FALSE;
    if (doScroll) {
        CRect client;
        GetClientRect(client);
        ScrollContent(-(x - xOrig), -(y - yOrig), nullptr, client);
        if (x != xOrig)
            SetScrollPos(SB_HORZ, x);
        if (y != yOrig)
            SetScrollPos(SB_VERT, y);
    }
    return TRUE;
}

void COWPScrollWnd::ScrollContent(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect)
{
    OnBeforeScroll(dx, dy, scrollRect, clipRect);
    ScrollWindow(dx, dy, scrollRect, clipRect);
    OnAfterScroll(dx, dy, scrollRect, clipRect);
}

void COWPScrollWnd::OnBeforeScroll(int, int, LPCRECT, LPCRECT) {}
void COWPScrollWnd::OnAfterScroll(int, int, LPCRECT, LPCRECT) {}

int COWPScrollWnd::GetHorzPageSize() const
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (!GetSafeHwnd() || !GetScrollInfo(SB_HORZ, &info, SIF_ALL))
        return 1;
    return static_cast<int>(info.nPage);
}

int COWPScrollWnd::GetVertPageSize() const
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (!GetSafeHwnd() || !GetScrollInfo(SB_VERT, &info, SIF_ALL))
        return 1;
    return static_cast<int>(info.nPage);
}

void COWPScrollWnd::GetScrollBarSizes(CSize& barSize) const
{
    barSize = CSize(0, 0);
    const bool border = (GetStyle() & WS_BORDER) != 0;
    if (!GetScrollBarCtrl(SB_VERT))
        barSize.cx = GetSystemMetrics(SM_CXVSCROLL) - (border ? 1 : 0);
    if (!GetScrollBarCtrl(SB_HORZ))
        barSize.cy = GetSystemMetrics(SM_CYHSCROLL) - (border ? 1 : 0);
}

BOOL COWPScrollWnd::GetTrueClientSize(CSize& size, CSize& barSize) const
{
    size = ClientSize(this);
    GetScrollBarSizes(barSize);
    const DWORD style = GetStyle();
    if (style & WS_VSCROLL)
        size.cx += barSize.cx;
    if (style & WS_HSCROLL)
        size.cy += barSize.cy;
    return barSize.cx < size.cx && barSize.cy < size.cy;
}

void COWPScrollWnd::GetScrollBarState(CSize clientSize, CSize& needBars, CSize& range, CPoint& moveTo,
                                      BOOL insideClient) const
{
    CSize barSize;
    GetScrollBarSizes(barSize);
    range = CSize(m_contentWidth - clientSize.cx, m_contentHeight - clientSize.cy);
    moveTo = GetScrollOrigin();
    needBars = CSize(0, 0);
    if (range.cx > 0) {
        needBars.cx = 1;
        if (insideClient)
            range.cy += barSize.cy;
    } else {
        moveTo.x = 0;
    }
    if (range.cy > 0) {
        needBars.cy = 1;
        if (insideClient)
            range.cx += barSize.cx;
    } else {
        moveTo.y = 0;
    }
    // A vertical bar can make the content too wide after all.
    if (needBars.cy && !needBars.cx && range.cx > 0) {
        needBars.cx = 1;
        if (insideClient)
            range.cy += barSize.cy;
    }
    if (range.cx > 0 && moveTo.x >= range.cx)
        moveTo.x = range.cx;
    if (range.cy > 0 && moveTo.y >= range.cy)
        moveTo.y = range.cy;
}

void COWPScrollWnd::UpdateBars()
{
    if (m_updating)
        return;
    m_updating = 1;
    CSize client, barSize;
    if (GetTrueClientSize(client, barSize)) {
        CSize need, range;
        CPoint moveTo;
        GetScrollBarState(client, need, range, moveTo, TRUE);
        if (need.cx)
            client.cy -= barSize.cy;
        if (need.cy)
            client.cx -= barSize.cx;
        ScrollTo(moveTo.x, moveTo.y, FALSE);
        ShowScrollBar(SB_HORZ, need.cx != 0);
        ShowScrollBar(SB_VERT, need.cy != 0);
        struct Axis {
            int bar;
            bool needed;
            int content;
            int page;
            int range;
        };
        for (const Axis& a : {Axis{SB_HORZ, need.cx != 0, m_contentWidth, client.cx, range.cx},
                              Axis{SB_VERT, need.cy != 0, m_contentHeight, client.cy, range.cy}}) {
            if (!a.needed)
                continue;
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_PAGE | SIF_RANGE, 0, a.content - 1,
                            static_cast<UINT>(std::max(0, a.page)), 0, 0};
            if (!SetScrollInfo(a.bar, &info, TRUE) && GetScrollLimit(a.bar) != std::max(0, a.range))
                SetScrollRange(a.bar, 0, a.range, TRUE);
        }
    } else if (ClientSize(this).cx > 0 && ClientSize(this).cy > 0) {
        ShowScrollBar(SB_BOTH, FALSE);
    }
    m_updating = 0;
}

void COWPScrollWnd::CalcWindowRect(LPRECT rect, UINT adjustKind)
{
    // Windows of this layer have no frame inside their rectangle: the
    // adjustments for style and extended style leave the rectangle as it is.
    if (adjustKind != 1)
        return;
    const CRect r(*rect);
    if (m_contentHeight > r.Height())
        rect->right += GetSystemMetrics(SM_CXVSCROLL);
    if (m_contentWidth > r.Width())
        rect->bottom += GetSystemMetrics(SM_CYHSCROLL);
}

void COWPScrollWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    UpdateBars();
}

void COWPScrollWnd::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (bar != GetScrollBarCtrl(SB_HORZ))
        return;  // another control's bar
    // The 16-bit position of the message cannot carry large contents: take
    // the thumb's full position while it is dragged.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    if (code == SB_THUMBTRACK && GetScrollInfo(SB_HORZ, &info, SIF_TRACKPOS))
        position = static_cast<UINT>(info.nTrackPos);
    OnScroll(MAKEWORD(code, 0xFF), position, TRUE);
}

void COWPScrollWnd::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (bar != GetScrollBarCtrl(SB_VERT))
        return;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    if (code == SB_THUMBTRACK && GetScrollInfo(SB_VERT, &info, SIF_TRACKPOS))
        position = static_cast<UINT>(info.nTrackPos);
    OnScroll(MAKEWORD(0xFF, code), position, TRUE);
}

BOOL COWPScrollWnd::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (flags & (MK_SHIFT | MK_CONTROL))
        return FALSE;
    return DoMouseWheel(flags, delta, point);
}

BOOL COWPScrollWnd::DoMouseWheel(UINT, short delta, CPoint)
{
    const DWORD style = GetStyle();
    CScrollBar* vBar = GetScrollBarCtrl(SB_VERT);
    CScrollBar* hBar = GetScrollBarCtrl(SB_HORZ);
    const bool hasV = (vBar && reinterpret_cast<CWnd*>(vBar)->IsWindowEnabled()) || (style & WS_VSCROLL);
    const bool hasH = (hBar && reinterpret_cast<CWnd*>(hBar)->IsWindowEnabled()) || (style & WS_HSCROLL);
    if (!hasV && !hasH)
        return FALSE;
    const bool vertical = hasV;
    const UINT setting = OWPGetMouseScrollLines();
    const int lines = MulDiv(-delta, static_cast<int>(setting), WHEEL_DELTA);
    const int page = vertical ? m_pageY : m_pageX;
    const int line = vertical ? m_lineY : m_lineX;
    int distance;
    if (lines == -1 || setting == WHEEL_PAGESCROLL) {
        distance = delta > 0 ? -page : page;
    } else {
        distance = lines * line;
        if (distance > page)
            distance = page;
    }
    const BOOL scrolled = OnScrollBy(vertical ? CSize(0, distance) : CSize(distance, 0), TRUE);
    if (scrolled)
        UpdateWindow();
    return scrolled;
}

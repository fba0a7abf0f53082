// The tree's scrolling through its own scroll bars and the wheel, and
// bringing a row into view.
#include <algorithm>

#include "controls/tree_control.h"
#include "controls/tool_tip.h"

// ---------------------------------------------------------------- scrolling

void COCTRLPTreeCtrl::SetHorizontalPosition(int position)
{
    scrollX = position;
    if (scrollOnX && GetSafeHwnd())
        SetScrollPos(SB_HORZ, position);
    Redraw(TRUE);
}

void COCTRLPTreeCtrl::SetScrollPositions(int x, int y)
{
    scrollX = x;
    scrollY = y;
    if (GetSafeHwnd()) {
        if (scrollOnX)
            SetScrollPos(SB_HORZ, x);
        if (scrollOnY)
            SetScrollPos(SB_VERT, y);
    }
    if (partner)
        partner->SetHorizontalPosition(scrollX);
}

void COCTRLPTreeCtrl::Scroll(int bar, UINT code, int trackPosition)
{
    if (code == SB_ENDSCROLL)
        return;
    EnsureLayout();
    const bool horizontal = bar == SB_HORZ;
    int position = horizontal ? scrollX : scrollY;
    const int line = horizontal ? lineX : lineY;
    const int page = horizontal ? pageX : pageY;
    switch (code) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK: position = trackPosition; break;
    default: break;
    }
    CRect client;
    GetClientRect(client);
    const int limit = horizontal ? std::max(0, static_cast<int>(contentRect.right - client.Width()))
                                 : std::max(0, static_cast<int>(contentRect.bottom - client.Height()));
    position = std::clamp(position, 0, limit);
    if (horizontal) {
        scrollX = position;
        SetScrollPos(SB_HORZ, position);
        if (partner)
            partner->SetHorizontalPosition(position);
    } else {
        scrollY = position;
        SetScrollPos(SB_VERT, position);
    }
    Redraw(TRUE);
    ShowToolTipAgain();
}

void COCTRLPTreeCtrl::OnHScroll(UINT code, UINT position, CScrollBar*)
{
    Scroll(SB_HORZ, code, static_cast<int>(position));
}

void COCTRLPTreeCtrl::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    Scroll(SB_VERT, code, static_cast<int>(position));
}

BOOL COCTRLPTreeCtrl::OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
{
    EnsureLayout();
    CRect client;
    GetClientRect(client);
    if (scrollOnY && contentRect.bottom > client.Height()) {
        const int limit = static_cast<int>(contentRect.bottom - client.Height());
        scrollY = std::clamp(scrollY + (delta / -120) * 2 * lineY, 0, limit);
        SetScrollPos(SB_VERT, scrollY);
        Redraw(TRUE);
        return TRUE;
    }
    return CWnd::OnMouseWheel(flags, delta, screenPoint);
}

void COCTRLPTreeCtrl::UpdateScrollBars()
{
    if (!GetSafeHwnd())
        return;
    if (!IsWindowEnabled()) {
        if (scrollOnX)
            EnableScrollBar(SB_HORZ, ESB_DISABLE_BOTH);
        if (scrollOnY)
            EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
        return;
    }
    CRect client;
    GetClientRect(client);
    if (scrollOnY) {
        if (client.Height() < contentRect.bottom) {
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, static_cast<int>(contentRect.bottom),
                            static_cast<UINT>(client.Height()), 0, 0};
            scrollY = std::clamp(scrollY, 0, static_cast<int>(contentRect.bottom - client.Height()));
            info.nPos = scrollY;
            SetScrollInfo(SB_VERT, &info);
            EnableScrollBar(SB_VERT, ESB_ENABLE_BOTH);
            lineY = std::max(textHeight + 6, 1);
            pageY = std::max(static_cast<int>(client.Height()) / 5, 10);
        } else {
            scrollY = 0;
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
            SetScrollInfo(SB_VERT, &info);
            EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
        }
    }
    if (scrollOnX) {
        if (client.Width() < contentRect.right) {
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, static_cast<int>(contentRect.right),
                            static_cast<UINT>(client.Width()), 0, 0};
            scrollX = std::clamp(scrollX, 0, static_cast<int>(contentRect.right - client.Width()));
            info.nPos = scrollX;
            SetScrollInfo(SB_HORZ, &info);
            EnableScrollBar(SB_HORZ, ESB_ENABLE_BOTH);
            lineX = 16;
            pageX = std::max(static_cast<int>(client.Width()) / 5, 10);
        } else {
            scrollX = 0;
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
            SetScrollInfo(SB_HORZ, &info);
            EnableScrollBar(SB_HORZ, ESB_DISABLE_BOTH);
        }
    }
    if (partner)
        partner->SetHorizontalPosition(scrollX);
}

void COCTRLPTreeCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    EnsureLayout();
    UpdateScrollBars();
}

void COCTRLPTreeCtrl::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    if (GetSafeHwnd()) {
        Redraw(TRUE);
        UpdateScrollBars();
    }
}

void COCTRLPTreeCtrl::OnDestroy()
{
    DestroyToolTip();
    // The window's end takes every handle with it, as its rows can no
    // longer be shown.
    DeleteAllItems();
    layoutPosted = false;
    CWnd::OnDestroy();
}

BOOL COCTRLPTreeCtrl::ScrollToItem(HTREEITEM node, BOOL select)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr || item == &root || !IsShown(item))
        return FALSE;
    EnsureLayout();
    CRect client;
    GetClientRect(client);
    if (contentRect.bottom <= client.Height())
        return FALSE;
    int above = 0;
    for (COCTRLPTreeItem* row = root.nextDisplay; row != nullptr && row != item; row = NextShown(row))
        above += row->rowHeight;
    // A row near either end cannot be centred; it is brought as near the
    // middle as the content allows (taking no position at all would leave
    // it out of sight).
    const int target = above - client.Height() / 2;
    scrollY = std::clamp(target, 0, static_cast<int>(contentRect.bottom - client.Height()));
    if (scrollOnY)
        SetScrollPos(SB_VERT, scrollY);
    if (select)
        ChangeSelection(item, TRUE, FALSE);
    Redraw(FALSE);
    return TRUE;
}

BOOL COCTRLPTreeCtrl::EnsureVisible(HTREEITEM node, BOOL select)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr || item == &root)
        return FALSE;
    ++updateCount;
    COCTRLPTreeItem* current = item;
    while (current != &root && !IsShown(current)) {
        Expand(current->parent == &root ? TVI_ROOT : current->parent->handle, FALSE);
        current = current->parent;
    }
    if (select && current != &root)
        ChangeSelection(current, TRUE, FALSE);
    --updateCount;
    RecalcLayout();
    ScrollToItem(current->handle, FALSE);
    Redraw(FALSE);
    return TRUE;
}

// COWPScrollWnd: a window that shows a content area of a given size through
// its client area with its own scroll bars; it scrolls by lines, pages,
// thumb drags and the wheel, and can centre content smaller than the client
// area. Coordinates are device pixels.
#pragma once

#include "platform/ui/scroll_bar.h"
#include "platform/ui/wnd.h"

class COWPScrollWnd : public CWnd {
public:
    COWPScrollWnd() = default;

    // TRUE at once when the window exists; otherwise registers the class
    // "OWPScrollWnd" and creates the window. FALSE when either fails.
    virtual BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle = 0);
    // A page step of 0 becomes a tenth of the content on that axis, then a
    // line step of 0 a tenth of the page step.
    void SetScrollSizes(int width, int height, int pageX = 0, int pageY = 0, int lineX = 0, int lineY = 0);
    CSize GetTotalSize() const { return CSize(m_contentWidth, m_contentHeight); }
    // The scroll positions; with centring, an axis whose content is smaller
    // than the client gives minus half the difference.
    CPoint GetScrollOrigin() const;
    void ScrollTo(int x, int y, BOOL runHooks = TRUE);
    void CenterOnPoint(int x, int y);
    void SetCenterSmallContent(BOOL centre) { m_centreSmall = centre ? 1 : 0; }
    int GetHorzPageSize() const;
    int GetVertPageSize() const;
    void UpdateBars();
    // Adjusts a window rectangle for the frame and, for kind 1 (border),
    // for the bars the content needs.
    virtual void CalcWindowRect(LPRECT rect, UINT adjustKind = 0);

    // Scroll request bytes: low the horizontal, high the vertical code (0xFF none).
    virtual BOOL OnScroll(UINT code, UINT position, BOOL doScroll = TRUE);
    virtual BOOL OnScrollBy(CSize distance, BOOL doScroll = TRUE);
    virtual void ScrollContent(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect);
    virtual void OnBeforeScroll(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect);
    virtual void OnAfterScroll(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect);

    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT code, UINT position, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

protected:
    // The bar sizes of the axes with their own bars (0 for a separate control).
    void GetScrollBarSizes(CSize& barSize) const;
    // Client size with the own bars counted in; TRUE when both bars fit.
    BOOL GetTrueClientSize(CSize& size, CSize& barSize) const;
    // Which bars the content needs for a client size (bars counted inside).
    void GetScrollBarState(CSize clientSize, CSize& needBars, CSize& range, CPoint& moveTo, BOOL insideClient) const;
    BOOL DoMouseWheel(UINT flags, short delta, CPoint point);

    int m_contentWidth = 0;
    int m_contentHeight = 0;
    int m_pageX = 0;
    int m_pageY = 0;
    int m_lineX = 0;
    int m_lineY = 0;
    int m_centreSmall = 0;
    int m_updating = 0;
};

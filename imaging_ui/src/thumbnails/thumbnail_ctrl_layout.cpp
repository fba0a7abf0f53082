// The strip's cells: laying them out, mapping entries onto them from the
// scroll position, scrolling, and painting.
#include <algorithm>
#include <climits>

#include "imaging_ui/thumbnail_button.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "platform/ui/dc_window.h"
#include "utility/colour_helpers.h"

// Maps the entry list onto a fixed grid of cells through a scroll position counted in whole rows
// or columns, not pixels. LayoutCells builds the scroll bar and the cell windows, and
// AssignEntriesToCells then gives the cells their entries from the current position. Scroll
// changes the position and reassigns at once, while OnPaint assigns again, settles the common
// caption size and starts the next load. The limit is the number of lines minus those that fit:
// ten entries in three columns and two rows need four lines, so the last position is 2.
int COIPThumbnailCtrl::MaximumScroll() const
{
    const int count = static_cast<int>(m_entries.size());
    const int maximum = m_orientation == 1 ? (count + m_columns - 1) / m_columns - m_rows
                                           : (count + m_rows - 1) / m_rows - m_columns;
    return std::max(0, maximum);
}

void COIPThumbnailCtrl::DestroyCells()
{
    // Each window is destroyed while its object still exists; clearing the list then frees the
    // objects.
    for (auto& cell : m_cells)
        if (cell->GetSafeHwnd())
            cell->DestroyWindow();
    m_cells.clear();
}

void COIPThumbnailCtrl::GetCellArea(RECT* area)
{
    if (!area)
        return;
    CRect client;
    GetClientRect(client);
    // Only the bar's size is used, so its screen coordinates need no conversion. An 800-pixel
    // client with a 17-pixel vertical bar leaves 783 for the cells.
    if (m_scrollBar && m_scrollBar->GetSafeHwnd()) {
        CRect bar;
        m_scrollBar->GetWindowRect(bar);
        if (m_orientation == 1)
            client.right -= bar.Width();
        else
            client.bottom -= bar.Height();
    }
    *area = client;
}

void COIPThumbnailCtrl::LayoutCells()
{
    if (!GetSafeHwnd())
        return;
    // Everything is rebuilt from scratch: the strip returns to its first entry and all earlier
    // cell pointers become invalid.
    PauseAnimation();
    DestroyCells();
    m_verticalPosition = 0;
    m_horizontalPosition = 0;
    if (m_scrollBar) {
        m_scrollBar->DestroyWindow();
        m_scrollBar.reset();
    }
    CRect client;
    GetClientRect(client);
    const int maximum = MaximumScroll();
    if (maximum > 0) {
        auto bar = std::make_unique<CScrollBar>();
        const DWORD style = WS_CHILD | WS_VISIBLE |
                            (m_orientation == 1 ? SBS_VERT | SBS_RIGHTALIGN : SBS_HORZ | SBS_BOTTOMALIGN);
        // The bar is given the whole client rectangle; its alignment style makes it hug the right
        // or bottom edge at standard thickness. If creation fails, m_scrollBar stays null and the
        // cells use the full area.
        if (bar->Create(style, client, this, 1)) {
            m_scrollBar = std::move(bar);
            m_scrollBar->SetScrollRange(0, maximum);
            m_scrollBar->SetScrollPos(0);
            Scroll(SB_THUMBPOSITION, 0);
        }
    }
    {
        CClientDC dc(this);
        dc.FillSolidRect(client, backgroundColor);
    }
    CRect area;
    GetCellArea(area);
    // Whole-number division can leave a few pixels uncovered: 800 across three columns gives 266
    // each and leaves 2, which show only the background.
    const int width = area.Width() / m_columns;
    const int height = area.Height() / m_rows;
    for (int i = 0; i < m_rows * m_columns; ++i) {
        // Cell order follows the scroll direction. With three columns and two rows, cell 4 is in
        // column 1, row 1 for orientation 1, and otherwise in column 2, row 0.
        // AssignEntriesToCells relies on this order.
        const int left = m_orientation == 1 ? (i % m_columns) * width : (i / m_rows) * width;
        const int top = m_orientation == 1 ? (i / m_columns) * height : (i % m_rows) * height;
        auto cell = std::make_unique<COIPThumbnailButton>(this);
        cell->cellLeft = left;
        cell->cellTop = top;
        // A cell whose window cannot be created is left out, and AssignEntriesToCells assigns
        // nothing while the grid is incomplete.
        if (cell->Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                         CRect(left, top, left + width, top + height), this, static_cast<UINT>(i)))
            m_cells.push_back(std::move(cell));
    }
    ResumeAnimation();
    if (!m_scrollBar)
        Invalidate(FALSE);
}

void COIPThumbnailCtrl::Relayout()
{
    // LayoutCells skips the repaint when there is a scroll bar, so it is requested here for both
    // cases.
    LayoutCells();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPThumbnailCtrl::UpdateScrollNeed()
{
    const int count = GetEntryCount();
    // The cells are rebuilt only when the need for a bar changes, because a rebuild loses the
    // scroll position. In a grid of six, going from six to seven entries rebuilds it, while going
    // from seven to eight only extends the range.
    const bool fits = count <= m_rows * m_columns;
    if ((m_scrollBar && fits) || (!m_scrollBar && !fits))
        LayoutCells();
    if (m_scrollBar)
        UpdateScrollRange();
}

void COIPThumbnailCtrl::UpdateScrollRange()
{
    if (m_scrollBar)
        m_scrollBar->SetScrollRange(0, MaximumScroll());
}

void COIPThumbnailCtrl::AssignEntriesToCells()
{
    const int count = GetEntryCount();
    // For an empty list the removing methods have already set the cells to -1.
    if (count == 0 || static_cast<int>(m_cells.size()) < m_rows * m_columns)
        return;
    // The loop below stops at the last entry, so cells after it would otherwise keep old indexes.
    for (auto& cell : m_cells)
        cell->entryIndex = -1;
    const int position = GetScrollPosition();
    const int per = m_orientation == 1 ? m_columns : m_rows;
    const int cross = m_orientation == 1 ? m_rows : m_columns;
    // With ten entries, three columns, two rows and position 2, the limit is the smaller of 10 and
    // 12. The first four cells get entries 6 to 9 and the last two stay at -1.
    const int limit = std::min(count, (position + cross) * per);
    for (size_t j = 0; j < m_cells.size(); ++j) {
        const int index = position * per + static_cast<int>(j);
        if (index >= limit)
            break;
        m_cells[j]->entryIndex = index;
    }
}

BOOL COIPThumbnailCtrl::IsLayoutValid()
{
    // Assignment fills from the first cell, so that cell alone tells whether any entry has been
    // assigned. An empty list also counts as not valid.
    return !m_cells.empty() && m_cells.front()->entryIndex >= 0;
}

BOOL COIPThumbnailCtrl::FindCell(int index, int* cell)
{
    if (!IsLayoutValid())
        return FALSE;
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i]->entryIndex == index) {
            // Callers that only ask whether the entry is in view pass null.
            if (cell)
                *cell = static_cast<int>(i);
            return TRUE;
        }
    return FALSE;
}

int COIPThumbnailCtrl::HitTest(int x, int y)
{
    CRect area;
    GetCellArea(area);
    // The point is in client coordinates. A result of -1 covers the scroll bar, the gaps and cells
    // without an entry.
    if (!area.PtInRect(CPoint(x, y)))
        return -1;
    for (auto& cell : m_cells) {
        CRect rect;
        cell->GetWindowRect(rect);
        ScreenToClient(rect);
        if (rect.PtInRect(CPoint(x, y)))
            return cell->entryIndex;
    }
    return -1;
}

void COIPThumbnailCtrl::UpdateIfUnassigned()
{
    // Updating at once runs OnPaint before this returns, and OnPaint assigns the entries.
    if (!IsLayoutValid() && GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// --- scrolling -------------------------------------------------------------

void COIPThumbnailCtrl::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (m_orientation == 1)
        Scroll(code, position);
    else
        CWnd::OnVScroll(code, position, bar);
}

void COIPThumbnailCtrl::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (m_orientation != 1)
        Scroll(code, position);
    else
        CWnd::OnHScroll(code, position, bar);
}

void COIPThumbnailCtrl::Scroll(UINT code, UINT position)
{
    // Codes above SB_BOTTOM, such as the end-of-scroll notice, move nothing.
    if (code > SB_BOTTOM || !m_scrollBar)
        return;
    int minimum = 0;
    int maximum = 0;
    m_scrollBar->GetScrollRange(&minimum, &maximum);
    // This is a reference, so assigning to it below updates the position member for the current
    // orientation.
    int& current = m_orientation == 1 ? m_verticalPosition : m_horizontalPosition;
    const int page = m_orientation == 1 ? m_rows : m_columns;
    int next = current;
    switch (code) {
    case SB_LINEUP:
        next = current - 1;
        break;
    case SB_LINEDOWN:
        next = current + 1;
        break;
    case SB_PAGEUP:
        next = current - page;
        break;
    case SB_PAGEDOWN:
        next = current + page;
        break;
    case SB_TOP:
        next = 0;
        break;
    case SB_BOTTOM:
        next = maximum;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        next = static_cast<int>(position);
        break;
    default:
        return;
    }
    // Steps may overshoot: a page up from 1 with two rows gives -1 and ends at 0.
    next = std::clamp(next, 0, std::max(0, maximum));
    if (next == current)
        return;
    current = next;
    m_scrollBar->SetScrollPos(next);
    // The arrow pointing past the reached end is disabled. The up and down flags have the same
    // values as left and right, so they serve a horizontal bar too.
    UINT arrows = ESB_ENABLE_BOTH;
    if (maximum == 0)
        arrows = ESB_DISABLE_BOTH;
    else if (next == 0)
        arrows = ESB_DISABLE_UP;
    else if (next == maximum)
        arrows = ESB_DISABLE_DOWN;
    m_scrollBar->EnableScrollBar(arrows);
    // The cells follow at once, so that what they show (FindCell,
    // EnsureVisible, tips, hit tests) is true before the next paint.
    if (IsLayoutValid())
        AssignEntriesToCells();
    Invalidate(TRUE);
}

void COIPThumbnailCtrl::EnsureVisible(int index)
{
    if (!GetSafeHwnd() || index < 0 || index >= GetEntryCount())
        return;
    // FindCell can answer only after entries are assigned, so a pending paint is forced first.
    UpdateIfUnassigned();
    if (!m_scrollBar || FindCell(index, nullptr))
        return;
    // The entry's line becomes the first one shown, unless Scroll clamps it: with 20 entries,
    // three columns and two rows, entry 19 asks for position 6 and gets 5, which still shows it.
    Scroll(SB_THUMBPOSITION, static_cast<UINT>(m_orientation == 1 ? index / m_columns : index / m_rows));
}

void COIPThumbnailCtrl::EnsureSelectedVisible()
{
    const int first = GetFirstSelected();
    if (first >= 0)
        EnsureVisible(first);
}

void COIPThumbnailCtrl::EnsureVisibleByKeys(int32_t key1, int32_t key2)
{
    const int index = FindEntryIndex(key1, key2);
    if (index >= 0)
        EnsureVisible(index);
}

// --- painting --------------------------------------------------------------

void COIPThumbnailCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Each size change rebuilds the grid, so it also scrolls back to the start.
    LayoutCells();
}

BOOL COIPThumbnailCtrl::OnEraseBkgnd(CDC* dc)
{
    if (!GetSafeHwnd())
        return TRUE;
    if (!dc)
        return FALSE;
    CRect clip;
    const int kind = dc->GetClipBox(clip);
    if (kind == NULLREGION || kind == RGN_ERROR)
        return FALSE;
    CRect client;
    GetClientRect(client);
    CRect both;
    // Only the part being repainted is filled, and TRUE tells Windows that the background is done.
    if (both.IntersectRect(clip, client))
        dc->FillSolidRect(both, backgroundColor);
    return TRUE;
}

void COIPThumbnailCtrl::ComputeCommonCaptionSize()
{
    // A size of 0 means there is no common size, because a caption font is set or each cell fits
    // its own.
    if (m_captionFont || fitCaptionPerCell) {
        m_commonCaptionSize = 0;
        return;
    }
    if (m_cells.empty())
        return;
    // The smallest fitting size wins, with 120 as the upper limit: captions measured at 80, 45 and
    // 200 all get 45. The whole list is measured, so scrolling does not change the size.
    int size = 120;
    for (const auto& entry : m_entries)
        size = std::min(size, m_cells.front()->MeasureCaptionSize(entry->caption, entry->textOnly));
    m_commonCaptionSize = size;
}

void COIPThumbnailCtrl::OnPaint()
{
    // The paint context must be created even for a hidden window, because it validates the update
    // region; otherwise Windows would keep sending paint messages.
    CPaintDC dc(this);
    if (!IsWindowVisible())
        return;
    PauseAnimation();
    // Assignment comes before the drawing and loading below, since LoadNextVisible looks for work
    // through the cells' indexes.
    AssignEntriesToCells();
    CRect clip;
    const int kind = dc.GetClipBox(clip);
    CRect client;
    GetClientRect(client);
    CRect visible;
    if (kind != NULLREGION && kind != RGN_ERROR && !clip.IsRectEmpty() && visible.IntersectRect(clip, client)) {
        if (showEmptyText && m_entries.empty()) {
            dc.FillSolidRect(client, backgroundColor);
            dc.SetTextColor(OSPInvertColor(backgroundColor));
            dc.SetBkMode(TRANSPARENT);
            dc.DrawText(emptyText, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        } else {
            dc.FillSolidRect(clip, backgroundColor);
            const int before = m_commonCaptionSize;
            ComputeCommonCaptionSize();
            // The cells under the painted area are repainted with it (a
            // parent's paint covers its children here); invalidating them
            // again from inside the paint would start the next paint, and
            // so on without end. Only a new common caption size needs all.
            if (before != m_commonCaptionSize)
                for (auto& cell : m_cells)
                    cell->Invalidate(FALSE);
            if (m_scrollBar)
                m_scrollBar->Invalidate(TRUE);
            // Painting drives loading: this starts at most one load for a shown entry, and its
            // completion in OnEntryLoaded asks for the next.
            LoadNextVisible();
        }
    }
    ResumeAnimation();
}

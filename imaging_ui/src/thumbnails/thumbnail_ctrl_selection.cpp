// What the user does with the strip's cells: selection, activation, right
// clicks, hovering, drops, and the tip texts; each reported to the owner.
#include <algorithm>
#include <cstdio>

#include "imaging_ui/thumbnail_button.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/shell_drop.h"
#include "platform/ui/system_metrics.h"
#include "utility/translator.h"

// Posts rather than sends, so the call returns before the owner has reacted. The owner finds the
// strip as it is when the message is handled, and an index in `value` may by then name another
// entry. With no window to post to, the notification is dropped silently.
void COIPThumbnailCtrl::Notify(WPARAM code, LPARAM value)
{
    CWnd* target = m_notifyWindow ? m_notifyWindow : GetParent();
    if (target && target->GetSafeHwnd())
        ::PostMessage(target->GetSafeHwnd(), m_notifyMessage, code, value);
}

int COIPThumbnailCtrl::GetSelectedCount()
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->selected; }));
}

int COIPThumbnailCtrl::GetFirstSelected()
{
    return GetNextSelected(-1);
}

int COIPThumbnailCtrl::GetNextSelected(int index)
{
    // The clamp lets any negative index start the walk at entry 0. Feeding each result back in
    // visits the selection in ascending order until -1 ends it.
    for (int i = std::max(0, index + 1); i < GetEntryCount(); ++i)
        if (m_entries[static_cast<size_t>(i)]->selected)
            return i;
    return -1;
}

// Posts no OIP_TN_SELCHANGE, and neither do SelectAll and SetSelected: a caller that wants the
// owner told must do it itself. The range anchor is kept too, so a later Shift click still extends
// from it.
void COIPThumbnailCtrl::ClearSelection()
{
    for (auto& entry : m_entries)
        entry->selected = FALSE;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void COIPThumbnailCtrl::SelectAll()
{
    if (!m_multipleSelection)
        return;
    for (auto& entry : m_entries)
        entry->selected = TRUE;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void COIPThumbnailCtrl::SetSelected(int index, BOOL selected)
{
    COIPThumbnailCtrlEntry* entry = GetEntry(index);
    if (!entry)
        return;
    entry->selected = selected;
    // In single selection the others are cleared whatever `selected` is, so passing FALSE leaves
    // nothing selected.
    if (!m_multipleSelection)
        for (int i = 0; i < GetEntryCount(); ++i)
            if (i != index && m_entries[static_cast<size_t>(i)]->selected) {
                m_entries[static_cast<size_t>(i)]->selected = FALSE;
                RepaintEntryCell(i, FALSE);
            }
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

BOOL COIPThumbnailCtrl::IsSelected(int index)
{
    const COIPThumbnailCtrlEntry* entry = GetEntry(index);
    return entry ? entry->selected : FALSE;
}

// Returns the index that the keys were found at, or -1 when no entry has them, in which case the
// selection is untouched.
int COIPThumbnailCtrl::SetSelectedByKeys(int32_t key1, int32_t key2, BOOL selected)
{
    const int index = FindEntryIndex(key1, key2);
    if (index < 0)
        return -1;
    SetSelected(index, selected);
    return index;
}

BOOL COIPThumbnailCtrl::SelectNext()
{
    if (m_entries.empty())
        return FALSE;
    const int first = GetFirstSelected();
    // With nothing selected the walk starts at entry 0. At the end it stays put: with 5 entries
    // and entry 4 selected, min(5, 4) gives 4 again, and the owner is still notified.
    const int next = first < 0 ? 0 : std::min(first + 1, GetEntryCount() - 1);
    SetSelected(next, TRUE);
    EnsureSelectedVisible();
    Notify(OIP_TN_SELCHANGE, next);
    return TRUE;
}

BOOL COIPThumbnailCtrl::SelectPrevious()
{
    if (m_entries.empty())
        return FALSE;
    const int first = GetFirstSelected();
    // Both no selection (-1) and entry 0 lead to entry 0, so the index never goes negative and
    // there is no wrap to the end.
    const int previous = first <= 0 ? 0 : first - 1;
    SetSelected(previous, TRUE);
    EnsureSelectedVisible();
    Notify(OIP_TN_SELCHANGE, previous);
    return TRUE;
}

// A click flips the clicked entry, so in single selection a second click on a selected cell
// deselects it, unless m_clickSelectedActivates turns that click into an activation.
void COIPThumbnailCtrl::OnCellClicked(int index)
{
    COIPThumbnailCtrlEntry* clicked = GetEntry(index);
    if (!clicked)
        return;
    // Returns before anything is flipped, so an activating click changes neither the selection nor
    // the range anchor.
    if (m_clickSelectedActivates && clicked->selected) {
        Notify(OIP_TN_ACTIVATE, index);
        return;
    }
    if (!m_multipleSelection)
        for (int i = 0; i < GetEntryCount(); ++i)
            if (i != index && m_entries[static_cast<size_t>(i)]->selected) {
                m_entries[static_cast<size_t>(i)]->selected = FALSE;
                RepaintEntryCell(i, FALSE);
            }
    // Must come before the range step below, which copies this new state to the entries in
    // between.
    clicked->selected = !clicked->selected;
    RepaintEntryCell(index, FALSE);
    // A negative GetKeyState result means the key is down. The anchor is a bare index kept from an
    // earlier click, so it is checked against the present count in case the strip has shrunk
    // since.
    if (m_multipleSelection && GetKeyState(VK_SHIFT) < 0 && m_rangeAnchor >= 0 && m_rangeAnchor != index &&
        m_rangeAnchor < GetEntryCount()) {
        // Ordering the two ends makes the range work in both directions. With anchor 2 and a Shift
        // click that selects 5, entries 3 and 4 become selected and the owner hears of 3, 4 and
        // then 5; from anchor 5 to a click on 2, the same two entries lie between.
        const int low = std::min(m_rangeAnchor, index);
        const int high = std::max(m_rangeAnchor, index);
        // The anchor keeps its state: only the entries after it, up to the
        // clicked one, join the clicked entry's new state.
        for (int i = low; i <= high; ++i) {
            if (i == index || i == m_rangeAnchor)
                continue;
            m_entries[static_cast<size_t>(i)]->selected = clicked->selected;
            RepaintEntryCell(i, FALSE);
            Notify(OIP_TN_SELCHANGE, i);
        }
    }
    // Moves after every completed click, with Shift or without, so successive Shift clicks chain
    // from the last clicked cell and not from the first.
    m_rangeAnchor = index;
    Notify(OIP_TN_SELCHANGE, index);
}

void COIPThumbnailCtrl::OnCellDoubleClicked(int index)
{
    COIPThumbnailCtrlEntry* entry = GetEntry(index);
    if (!entry)
        return;
    if (!m_multipleSelection)
        for (int i = 0; i < GetEntryCount(); ++i)
            if (i != index && m_entries[static_cast<size_t>(i)]->selected) {
                m_entries[static_cast<size_t>(i)]->selected = FALSE;
                RepaintEntryCell(i, FALSE);
            }
    // Set rather than flipped, so the entry ends selected whatever its earlier state. Only the
    // activation is posted, with no OIP_TN_SELCHANGE, and the anchor stays where it was.
    entry->selected = TRUE;
    RepaintEntryCell(index, FALSE);
    Notify(OIP_TN_ACTIVATE, index);
}

void COIPThumbnailCtrl::OnCellRightClicked(int index, int x, int y)
{
    if (index < 0 || index >= GetEntryCount())
        return;
    // The message carries only the index, so the point is stored before posting for whoever
    // handles the click later.
    m_lastRightClick = CPoint(x, y);
    Notify(OIP_TN_RCLICK, index);
}

void COIPThumbnailCtrl::OnCellHover(int index)
{
    Notify(OIP_TN_HOVER, index);
}

void COIPThumbnailCtrl::OnCellDropped(int index)
{
    Notify(OIP_TN_DROPPED, index);
}

void COIPThumbnailCtrl::OnDropFiles(HDROP drop)
{
    if (!drop)
        return;
    // Exactly one side finishes the block. Once the post succeeds it belongs to the message and
    // must not be touched here; if there is no window or the post is refused, it is still ours and
    // is finished below.
    CWnd* target = m_notifyWindow ? m_notifyWindow : GetParent();
    // The owner reads and finishes the block; if the post never arrives the
    // block is finished for it.
    if (!target || !target->GetSafeHwnd() ||
        !qm::platform::ui::PostMessageOwned(target->GetSafeHwnd(), m_notifyMessage, OIP_TN_DROPFILES,
                                            reinterpret_cast<LPARAM>(drop), [drop] { DragFinish(drop); }))
        DragFinish(drop);
}

// --- tips --------------------------------------------------------------------

BOOL COIPThumbnailCtrl::GetToolTipTextAt(CPoint screen, CString* text)
{
    // Without a callback there are no tips at all, not even the position tip over the scroll bar.
    if (!text || (!m_toolTipCallback && !m_toolTipCallbackEx))
        return FALSE;
    if (m_scrollBar && m_scrollBar->GetSafeHwnd()) {
        CRect bar;
        m_scrollBar->GetWindowRect(bar);
        if (bar.PtInRect(screen)) {
            const int first = m_cells.empty() ? -1 : m_cells.front()->entryIndex;
            const int total = GetEntryCount();
            if (first < 0 || total == 0)
                return FALSE;
            // `first` counts from 0 while `last` is the 1-based number of the last visible entry.
            // With first 6, 2 rows of 3 columns and 10 entries, last is min(12, 10) = 10 and the
            // tip reads "Items 7 through 10 of 10". With first 9, first + 1 equals last and the
            // singular text is used.
            const int last = std::min(first + m_rows * m_columns, total);
            char buffer[256];
            // The translated text is itself the format, so a translation must keep the %lu fields
            // in number and order; the casts match the arguments to them.
            if (first + 1 == last)
                std::snprintf(buffer, sizeof buffer, OSPTranslate("Item %lu of %lu").GetString(),
                              static_cast<unsigned long>(first + 1), static_cast<unsigned long>(total));
            else
                std::snprintf(buffer, sizeof buffer, OSPTranslate("Items %lu through %lu of %lu").GetString(),
                              static_cast<unsigned long>(first + 1), static_cast<unsigned long>(last),
                              static_cast<unsigned long>(total));
            *text = buffer;
            return TRUE;
        }
    }
    CPoint client = screen;
    ScreenToClient(&client);
    const int index = HitTest(client.x, client.y);
    if (index < 0)
        return FALSE;
    int32_t key1 = 0;
    int32_t key2 = 0;
    GetEntryKeys(index, 0, 0, &key1, &key2);
    // When both callbacks are set they run in this order on the same text, so the second can
    // replace what the first wrote. A FALSE from either one suppresses the tip.
    if (m_toolTipCallback && !m_toolTipCallback(this, index, key1, key2, text))
        return FALSE;
    if (m_toolTipCallbackEx && !m_toolTipCallbackEx(m_toolTipContext, this, index, key1, key2, text))
        return FALSE;
    return TRUE;
}

BOOL COIPThumbnailCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || header->code != TTN_NEEDTEXT || header->idFrom != 0)
        return CWnd::OnNotify(wParam, lParam, result);
    const DWORD position = GetMessagePos();
    // The position packs two signed 16-bit screen coordinates. Without the SHORT casts, a point on
    // a monitor left of the primary one, such as x = -10, would come out as 65526.
    const CPoint screen(static_cast<SHORT>(LOWORD(position)), static_cast<SHORT>(HIWORD(position)));
    CString text;
    if (!GetToolTipTextAt(screen, &text))
        return FALSE;
    if (auto* tip = dynamic_cast<CToolTipCtrl*>(CWnd::FromHandle(header->hwndFrom)))
        tip->SetMaxTipWidth(600);
    // The tip control reads lpszText after this handler has returned, when the local CString is
    // gone, so the text has to live in a member buffer.
    qm::platform::ui::CopyTextToBuffer(text.GetString(), static_cast<size_t>(text.GetLength()), m_toolTipBuffer,
                                       sizeof m_toolTipBuffer);
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    info->lpszText = m_toolTipBuffer;
    info->hinst = nullptr;
    if (result)
        *result = TRUE;
    return TRUE;
}

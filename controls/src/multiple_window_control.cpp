/*
 * Manages a row of buttons, each tied to a pane window, and shows just the active entry's pane in
 * the space between the buttons. Entries are found by key, which is also the button's control id,
 * so a click returns through OnCommand to Activate. Changes that affect the layout do not move
 * windows at once: Relayout sets layoutNeeded and invalidates, and the next paint calls Arrange.
 * Key 0 stands for a separate leading button that is held outside the entries list and has no pane
 * placed for it.
 */
#include "controls/multiple_window_control.h"

#include <algorithm>

#include "controls/offscreen_dc.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "imaging/gradient_image.h"

COCTRLPMultipleWindowControl::COCTRLPMultipleWindowControl() = default;

COCTRLPMultipleWindowControl::~COCTRLPMultipleWindowControl() { RemoveAll(); }

// Needs an existing control window, since the button is created as its child, and returns null
// without one or when creation fails. The button starts without WS_VISIBLE and stays hidden until
// Arrange has placed it.
std::unique_ptr<COCTRLPMultipleWindowControlEntry> COCTRLPMultipleWindowControl::MakeEntry(int key)
{
    if (!GetSafeHwnd())
        return nullptr;
    auto entry = std::make_unique<COCTRLPMultipleWindowControlEntry>();
    CRect client;
    GetClientRect(client);
    const CRect rect(client.left, client.top, client.left + newButtonWidth + leftMargin + rightMargin,
                     client.bottom);
    // The back pointer is set before Create so that it is already there for messages handled
    // during creation.
    entry->control = this;
    // The key comes back as the low word of a command message, so it must fit in 16 bits: 70000
    // would return as 4464.
    if (!entry->Create("", WS_CHILD | BS_OWNERDRAW, rect, this, static_cast<UINT>(key)))
        return nullptr;
    entry->key = key;
    entry->captionFontDescription.lfWidth = captionSize;
    entry->background.SetGradient(entryBackgroundColors[0], entryBackgroundColors[1],
                                  COIPGradientImage::kVerticalBand);
    return entry;
}

// The returned pointer is borrowed and stays valid when more entries are added, because the list
// holds unique_ptr elements; RemoveAll ends it. New entries go to the end, so the order of
// creation is the order from left to right.
COCTRLPMultipleWindowControlEntry* COCTRLPMultipleWindowControl::GetEntry(int key, BOOL create)
{
    if (key == 0) {
        if (!firstButton && create)
            firstButton = MakeEntry(0);
        return firstButton.get();
    }
    for (const auto& entry : entries) {
        if (entry->key == key)
            return entry.get();
    }
    if (!create)
        return nullptr;
    std::unique_ptr<COCTRLPMultipleWindowControlEntry> made = MakeEntry(key);
    if (!made)
        return nullptr;
    entries.push_back(std::move(made));
    return entries.back().get();
}

// Takes a position in the list, not a key, so the button with key 0 cannot be reached here.
COCTRLPMultipleWindowControlEntry* COCTRLPMultipleWindowControl::GetEntryAt(int index) const
{
    if (index < 0 || index >= GetEntryCount())
        return nullptr;
    return entries[static_cast<size_t>(index)].get();
}

// Several changes in a row cost one layout, as they merely set the flag again before the next
// paint.
void COCTRLPMultipleWindowControl::Relayout()
{
    layoutNeeded = TRUE;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COCTRLPMultipleWindowControl::SetFirstCaption(LPCTSTR text)
{
    if (COCTRLPMultipleWindowControlEntry* entry = GetEntry(0, TRUE))
        entry->caption = text ? text : "";
    Relayout();
}

// Creates the entry on first use. A later call with the same key overwrites its caption, window
// and ownership flag and keeps its position in the row. Before the control has a window no new
// entry can be made, and the call stores nothing.
void COCTRLPMultipleWindowControl::SetEntry(int key, LPCTSTR caption, CWnd* window, BOOL ownsWindow)
{
    if (COCTRLPMultipleWindowControlEntry* entry = GetEntry(key, TRUE)) {
        entry->caption = caption ? caption : "";
        entry->window = window;
        entry->ownsWindow = ownsWindow;
        entry->Invalidate(FALSE);
    }
    Relayout();
}

// Like the other setters that pass FALSE to GetEntry, this one ignores an unknown key, so SetEntry
// or SetFirstCaption must come first.
void COCTRLPMultipleWindowControl::SetEntryColor(int key, COLORREF color)
{
    if (COCTRLPMultipleWindowControlEntry* entry = GetEntry(key, FALSE)) {
        entry->color = color;
        entry->Invalidate(FALSE);
    }
}

BOOL COCTRLPMultipleWindowControl::SetEntryPicture(int key, UINT resourceId, COLORREF transparent)
{
    COCTRLPMultipleWindowControlEntry* entry = GetEntry(key, FALSE);
    if (entry == nullptr)
        return FALSE;
    const BOOL loaded = entry->SetPicture(resourceId, transparent);
    entry->Invalidate(FALSE);
    return loaded;
}

void COCTRLPMultipleWindowControl::SetEntryBackground(int key, COLORREF first, COLORREF second)
{
    if (COCTRLPMultipleWindowControlEntry* entry = GetEntry(key, FALSE)) {
        entry->background.SetGradient(first, second, COIPGradientImage::kVerticalBand);
        entry->Invalidate(FALSE);
    }
}

void COCTRLPMultipleWindowControl::FitEntryFont(int key)
{
    if (COCTRLPMultipleWindowControlEntry* entry = GetEntry(key, FALSE))
        entry->FitCaptionFont();
}

void COCTRLPMultipleWindowControl::FitEntryWidth(int key)
{
    COCTRLPMultipleWindowControlEntry* entry = GetEntry(key, FALSE);
    if (entry == nullptr || !entry->GetSafeHwnd())
        return;
    CRect rect;
    entry->GetWindowRect(rect);
    ScreenToClient(rect);
    // The button's window width is the only record of its width: Arrange reads it back from the
    // window. Resizing here and asking for a layout is therefore enough to shift the neighbours.
    entry->SetWindowPos(nullptr, rect.left, rect.top, entry->GetRequiredWidth(), rect.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE);
    Relayout();
}

// Returns null for an unknown key as well as for an entry without a pane.
CWnd* COCTRLPMultipleWindowControl::GetEntryWindow(int key)
{
    COCTRLPMultipleWindowControlEntry* entry = GetEntry(key, FALSE);
    return entry != nullptr ? entry->window : nullptr;
}

// A key that matches no list entry leaves all of them inactive, and Arrange then activates the
// first. Clicking the leading button works this way: key 0 is never in the list, so the first
// entry's pane opens.
void COCTRLPMultipleWindowControl::Activate(int key)
{
    for (const auto& entry : entries) {
        entry->active = entry->key == key;
        entry->Invalidate(FALSE);
    }
    Relayout();
}

// Can return null after Activate with an unmatched key, until the next Arrange has chosen an
// entry.
COCTRLPMultipleWindowControlEntry* COCTRLPMultipleWindowControl::GetActiveEntry() const
{
    for (const auto& entry : entries) {
        if (entry->active)
            return entry.get();
    }
    return nullptr;
}

// Destroys the button windows explicitly before releasing their objects. Pointers obtained from
// GetEntry or GetEntryAt are invalid afterwards.
void COCTRLPMultipleWindowControl::RemoveAll()
{
    if (firstButton) {
        firstButton->DestroyWindow();
        firstButton.reset();
    }
    // Taken out first: a pane destroyed below may reach back into the list.
    std::vector<std::unique_ptr<COCTRLPMultipleWindowControlEntry>> removed;
    removed.swap(entries);
    for (auto& entry : removed) {
        entry->DestroyWindow();
        entry.reset();
    }
    if (GetSafeHwnd())
        Relayout();
}

void COCTRLPMultipleWindowControl::Enable(BOOL enable)
{
    EnableWindow(enable);
    Invalidate(TRUE);
    // The buttons are windows of their own, so each one is invalidated separately from the
    // control.
    for (const auto& entry : entries)
        entry->Invalidate(FALSE);
    if (firstButton)
        firstButton->Invalidate(FALSE);
}

// The rectangle comes in this control's client coordinates, but SetWindowPos expects those of the
// pane's parent, or screen coordinates for a window that is not a child. With this client area at
// screen (100, 50) and another parent's at (40, 20), the point (0, 0) becomes (60, 30).
void COCTRLPMultipleWindowControl::PlacePane(CWnd* pane, const CRect& rect)
{
    CRect place = rect;
    CWnd* parent = pane->GetParent();
    if (parent != this && (pane->GetStyle() & WS_CHILD) && parent != nullptr) {
        ClientToScreen(place);
        parent->ScreenToClient(place);
    } else if (parent != this) {
        ClientToScreen(place);
    }
    pane->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    pane->ShowWindow(SW_SHOW);
}

// Buttons up to and including the active one are stacked from the left, the rest from the right,
// and the pane fills what remains. With a width of 800 and three buttons of 100, the second active
// and no leading button, they land at 0, 100 and 700, and the pane spans 200 to 700.
void COCTRLPMultipleWindowControl::Arrange()
{
    CRect area;
    if (GetSafeHwnd())
        GetClientRect(area);
    // Returning here leaves layoutNeeded set, so the layout is tried again once the control has a
    // size.
    if (area.IsRectEmpty())
        return;
    if (GetActiveEntry() == nullptr && !entries.empty())
        entries.front()->active = TRUE;
    // Taken from the full width before any button uses space. In a control 800 wide, a list button
    // wider than 600 is hidden and takes up no room, so that it cannot crowd out the pane.
    const int limit = area.Width() * 3 / 4;
    const auto widthOf = [](COCTRLPMultipleWindowControlEntry* entry) {
        CRect rect;
        entry->GetWindowRect(rect);
        return rect.Width();
    };
    const auto hidePane = [](COCTRLPMultipleWindowControlEntry* entry) {
        if (entry->window != nullptr && entry->window->GetSafeHwnd())
            entry->window->ShowWindow(SW_HIDE);
    };
    if (firstButton && firstButton->GetSafeHwnd()) {
        const int width = widthOf(firstButton.get());
        firstButton->SetWindowPos(nullptr, area.left, area.top, width, area.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        firstButton->ShowWindow(SW_SHOW);
        area.left += width;
    }
    size_t next = 0;
    COCTRLPMultipleWindowControlEntry* active = nullptr;
    for (; next < entries.size() && active == nullptr; ++next) {
        COCTRLPMultipleWindowControlEntry* entry = entries[next].get();
        const int width = widthOf(entry);
        entry->SetWindowPos(nullptr, area.left, area.top, width, area.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        if (width > limit) {
            entry->ShowWindow(SW_HIDE);
        } else {
            entry->ShowWindow(SW_SHOW);
            area.left += width;
        }
        // The active pane is hidden too. PlacePane shows it again at its new place, and if no room
        // is left between the buttons it stays hidden.
        hidePane(entry);
        if (entry->active)
            active = entry;
    }
    // Runs backwards from the last entry, so that the buttons keep their list order while
    // area.right moves left. After the first loop, next is the index just behind the active entry.
    for (size_t i = entries.size(); i > next; --i) {
        COCTRLPMultipleWindowControlEntry* entry = entries[i - 1].get();
        const int width = widthOf(entry);
        entry->SetWindowPos(nullptr, area.right - width, area.top, width, area.Height(),
                            SWP_NOZORDER | SWP_NOACTIVATE);
        if (width > limit) {
            entry->ShowWindow(SW_HIDE);
        } else {
            entry->ShowWindow(SW_SHOW);
            area.right -= width;
        }
        hidePane(entry);
    }
    if (active != nullptr && active->window != nullptr && active->window->GetSafeHwnd() && !area.IsRectEmpty())
        PlacePane(active->window, area);
    layoutNeeded = FALSE;
}

// Layout depends on painting: a control that gets no paint message, for example while it is
// hidden, keeps its old arrangement until it is shown.
void COCTRLPMultipleWindowControl::Paint(CDC* dc)
{
    CRect client;
    GetClientRect(client);
    background.Draw(this, dc, client);
    if (layoutNeeded)
        Arrange();
}

void COCTRLPMultipleWindowControl::OnPaint()
{
    CPaintDC dc(this);
    COCTRLPOffscreenDC offscreen(&dc, this);
    if (!offscreen.IsReady())
        return;
    Paint(offscreen.Memory());
}

// Paint fills the whole client area through the offscreen DC, so erasing first would only add
// flicker.
BOOL COCTRLPMultipleWindowControl::OnEraseBkgnd(CDC*) { return TRUE; }

void COCTRLPMultipleWindowControl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Relayout();
}

// A pane with another parent, or one that is not a child window, does not travel with this
// control, so a move also requires a new layout.
void COCTRLPMultipleWindowControl::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    Relayout();
}

void COCTRLPMultipleWindowControl::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    Invalidate(TRUE);
}

void COCTRLPMultipleWindowControl::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    // Status 0 means that the change came from a ShowWindow call; no extra repaint is requested
    // then.
    if (status != 0 && status != 6)
        Invalidate(TRUE);
}

BOOL COCTRLPMultipleWindowControl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Menus and accelerators (no source window) and the entries' buttons
    // activate by id; a pane that is itself a control (an edit reporting a
    // change, say) must not switch the panes away.
    const auto source = reinterpret_cast<HWND>(lParam);
    if (source != nullptr) {
        const bool fromEntry =
            (firstButton && firstButton->GetSafeHwnd() == source) ||
            std::any_of(entries.begin(), entries.end(), [source](const auto& e) { return e->GetSafeHwnd() == source; });
        if (!fromEntry)
            return CWnd::OnCommand(wParam, lParam);
    }
    // The low word holds the command id, which for an entry's button equals its key.
    Activate(static_cast<int>(LOWORD(wParam)));
    return TRUE;
}

/*
 * Holds a row or column of bitmap buttons and separators in a sliding drawer, wrapping them where
 * the drawer's parent runs out of room. GetDesiredSize and LayoutChildren walk the same entries by
 * the same wrapping rule, so the two must be changed together. Each button takes a child ID from a
 * pool of slots, and OnCommand maps that ID back to the caller's command before posting it to the
 * target window. An optional tooltip control is fed by PreTranslateMessage and gets its text
 * through OnNotify.
 */
#include "controls/button_slider_container.h"

#include <algorithm>
#include <cstdlib>

#include "controls/sliding_drawer.h"
#include "platform/ui/dc.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/tool_tip_ctrl.h"

COCTRLPButtonSliderContainer::COCTRLPButtonSliderContainer()
{
    COCTRLPButtonSliderContainer::Initialize();
}

COCTRLPButtonSliderContainer::~COCTRLPButtonSliderContainer()
{
    // The tip control refers to the button windows, so it is destroyed while they still exist.
    SetToolTips(false);
    entries.clear();
}

void COCTRLPButtonSliderContainer::Initialize()
{
    buttonWidth = 40;
    buttonHeight = 40;
    separatorSize = 10;
    wrapSpacing = 0;
    collapseAfterClick = false;
    // Slot i gets the ID kFirstChildId + i and starts free. These IDs are internal; callers know a
    // button by its command ID.
    for (size_t i = 0; i < childIds.size(); ++i)
        childIds[i] = ChildId{kFirstChildId + static_cast<UINT>(i), false};
    UpdatePosition();
}

COCTRLPButton* COCTRLPButtonSliderContainer::AddButton(LPCTSTR bitmapName, UINT commandId, COLORREF transparent,
                                                       LPCTSTR tip, BOOL dropWithoutBitmap)
{
    // "#123" is the numbered resource 123.
    if (bitmapName && bitmapName[0] == '#') {
        char* end = nullptr;
        const unsigned long number = std::strtoul(bitmapName + 1, &end, 10);
        // The number must run to the end of the string and fit a 16-bit resource ID, so "#12a",
        // "#" and "#70000" are looked up as names.
        if (end != bitmapName + 1 && *end == '\0' && number <= 0xFFFF)
            return Add(static_cast<UINT>(number), nullptr, commandId, transparent, tip, dropWithoutBitmap);
    }
    return Add(0, bitmapName ? bitmapName : "", commandId, transparent, tip, dropWithoutBitmap);
}

COCTRLPButton* COCTRLPButtonSliderContainer::AddButtonById(UINT bitmapId, UINT commandId, COLORREF transparent,
                                                           LPCTSTR tip, BOOL dropWithoutBitmap)
{
    return Add(bitmapId, nullptr, commandId, transparent, tip, dropWithoutBitmap);
}

COCTRLPButton* COCTRLPButtonSliderContainer::Add(UINT bitmapId, LPCTSTR bitmapName, UINT commandId,
                                                 COLORREF transparent, LPCTSTR tip, BOOL dropWithoutBitmap)
{
    if (entries.size() >= kMaxEntries || !GetSafeHwnd())
        return nullptr;
    auto free = std::find_if(childIds.begin(), childIds.end(), [](const ChildId& c) { return !c.used; });
    if (free == childIds.end())
        return nullptr;
    free->used = true;
    auto button = std::make_unique<COCTRLPButton>();
    if (!button->Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, free->id)) {
        free->used = false;
        return nullptr;
    }
    const BOOL loaded = bitmapName ? button->SetBitmap(bitmapName, transparent) : button->SetBitmap(bitmapId, transparent);
    if (!loaded && dropWithoutBitmap) {
        free->used = false;
        return nullptr;  // the button goes with its window
    }
    button->toolTipText = tip ? tip : "";
    auto entry = std::make_unique<Entry>();
    entry->commandId = commandId;
    // The entry keeps a pointer into childIds, so the elements there must stay at the same address
    // while entries exist.
    entry->childId = &*free;
    entry->button = std::move(button);
    COCTRLPButton* added = entry->button.get();
    entries.push_back(std::move(entry));
    if (toolTip)
        toolTip->AddTool(added);
    UpdatePosition();
    return added;
}

void COCTRLPButtonSliderContainer::AddSeparator()
{
    // Leading and repeated separators are ignored, so at most one stands between two buttons.
    if (entries.empty() || entries.back()->IsSeparator())
        return;
    entries.push_back(std::make_unique<Entry>());
    UpdatePosition();
}

COCTRLPButton* COCTRLPButtonSliderContainer::FindButton(UINT commandId) const
{
    // Searching from the back makes the latest button win when several share a command ID.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (!(*it)->IsSeparator() && (*it)->commandId == commandId)
            return (*it)->button.get();
    return nullptr;
}

void COCTRLPButtonSliderContainer::SetButtonSize(int width, int height)
{
    buttonWidth = width;
    buttonHeight = height;
}

void COCTRLPButtonSliderContainer::SetSeparatorSize(int size)
{
    separatorSize = size;
    UpdatePosition();
}

void COCTRLPButtonSliderContainer::SetHorizontal(bool on)
{
    horizontal = on;
    UpdatePosition();
}

void COCTRLPButtonSliderContainer::SetBackground(const COSPBackground* other)
{
    background.CopyFrom(other);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COCTRLPButtonSliderContainer::SetToolTips(bool on)
{
    if (!on) {
        if (toolTip) {
            toolTip->DestroyWindow();
            delete toolTip;
            toolTip = nullptr;
        }
        return;
    }
    // A second call keeps the existing control. Buttons added earlier are registered below, later
    // ones by Add.
    if (toolTip || !GetSafeHwnd())
        return;
    toolTip = new CToolTipCtrl;
    if (!toolTip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON)) {
        delete toolTip;
        toolTip = nullptr;
        return;
    }
    for (const auto& entry : entries)
        if (!entry->IsSeparator())
            toolTip->AddTool(entry->button.get());
    toolTip->Activate(TRUE);
}

CSize COCTRLPButtonSliderContainer::AvailableExtent() const
{
    // Without a parent window there is nothing to wrap against, so the limit becomes over a
    // million pixels.
    constexpr int kUnbounded = 1 << 20;
    CWnd* parent = drawer ? drawer->GetParent() : nullptr;
    if (!parent || !parent->GetSafeHwnd())
        return CSize(kUnbounded, kUnbounded);
    CRect area;
    parent->GetClientRect(&area);
    const CPoint offset = drawer->GetOffset();
    // The handle's thickness and gap come off both directions: a 300 pixel wide parent, offset 10,
    // thickness 12 and gap 3 leave 275.
    const int handle = drawer->GetHandleThickness() + drawer->GetHandleGap();
    return CSize(area.Width() - offset.x - handle, area.Height() - offset.y - handle);
}

int COCTRLPButtonSliderContainer::ItemLength(const Entry& entry) const
{
    if (entry.IsSeparator())
        return separatorSize;
    return horizontal ? buttonWidth : buttonHeight;
}

// Adds up lengths until the next entry would pass the limit, then starts a new line; along keeps
// the longest line and across the stacked thickness. With a limit of 100, three 40 pixel square
// buttons in a row and no wrap spacing, the third would reach 120, so the result is 80 by 80. An
// entry that ends exactly on the limit still fits.
SIZE COCTRLPButtonSliderContainer::GetDesiredSize()
{
    const CSize room = AvailableExtent();
    const int limit = horizontal ? room.cx : room.cy;
    const int rowThickness = horizontal ? buttonHeight : buttonWidth;
    int along = 0, across = rowThickness, run = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = *entries[i];
        const int length = ItemLength(entry);
        if (run + length > limit) {
            along = std::max(along, run);
            if (entry.IsSeparator()) {
                if (i + 1 == entries.size())
                    break;  // a trailing separator adds no row
                across += wrapSpacing + rowThickness;
                run = 0;  // and starts nothing in the new one
            } else {
                across += wrapSpacing + rowThickness;
                run = length;
            }
        } else {
            run += length;
        }
    }
    along = std::max(along, run);
    return horizontal ? SIZE{along, across} : SIZE{across, along};
}

void COCTRLPButtonSliderContainer::LayoutChildren()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const CSize room = AvailableExtent();
    const int limit = horizontal ? room.cx : room.cy;
    // Rows grow upwards from the bottom, columns leftwards from the right.
    int x = horizontal ? 0 : client.Width() - buttonWidth;
    int y = horizontal ? client.Height() - buttonHeight : 0;
    for (const auto& entry : entries) {
        const int length = ItemLength(*entry);
        // run refers to the coordinate that moves along the line, so setting it to 0 also returns
        // the position to the line's start.
        int& run = horizontal ? x : y;
        if (run + length > limit) {
            run = 0;
            if (horizontal)
                y -= wrapSpacing + buttonHeight;
            else
                x -= wrapSpacing + buttonWidth;
            // A separator that does not fit becomes the line break itself and takes up no length,
            // as in GetDesiredSize.
            if (entry->IsSeparator())
                continue;
        }
        if (!entry->IsSeparator()) {
            entry->button->MoveWindow(x, y, buttonWidth, buttonHeight, TRUE);
            entry->button->ShowWindow(SW_SHOWNA);
        }
        run += length;
    }
}

void COCTRLPButtonSliderContainer::DrawBackground(CDC* dc)
{
    background.DrawClient(this, dc);
}

BOOL COCTRLPButtonSliderContainer::PreTranslateMessage(MSG* msg)
{
    // Relaying before dispatch lets the tip control follow the mouse over the buttons, which are
    // windows of their own.
    if (toolTip && msg)
        toolTip->RelayEvent(msg);
    return COCTRLPSliderContainer::PreTranslateMessage(msg);
}

BOOL COCTRLPButtonSliderContainer::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED || id < kFirstChildId || id > kFirstChildId + kMaxEntries)
        return COCTRLPSliderContainer::OnCommand(wParam, lParam);
    const Entry* clicked = nullptr;
    for (const auto& entry : entries)
        if (entry->childId && entry->childId->id == id)
            clicked = entry.get();
    // An explicit target window comes first, then the drawer's parent. With neither, the click is
    // still reported as handled.
    CWnd* target = targetWindow ? targetWindow : (drawer ? drawer->GetParent() : nullptr);
    if (!target || !clicked)
        return TRUE;
    // Posting returns without waiting for the target to act. One form is WM_COMMAND with the low
    // 16 bits of the command ID; the other uses the command ID itself as the message number, with
    // this container's pointer as wParam.
    if (postAsCommand)
        target->PostMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(clicked->commandId, 0)),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
    else
        target->PostMessage(clicked->commandId, reinterpret_cast<WPARAM>(this), 0);
    if (collapseAfterClick && drawer)
        drawer->Collapse(drawer->GetAnimated());
    return TRUE;
}

BOOL COCTRLPButtonSliderContainer::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || header->code != TTN_GETDISPINFO)
        return COCTRLPSliderContainer::OnNotify(wParam, lParam, result);
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    UINT controlId = static_cast<UINT>(header->idFrom);
    if (info->uFlags & TTF_IDISHWND) {
        CWnd* tool = CWnd::FromHandle(reinterpret_cast<HWND>(header->idFrom));
        controlId = tool ? static_cast<UINT>(tool->GetDlgCtrlID()) : 0;
    }
    toolTipText.Empty();
    if (toolTip)
        for (const auto& entry : entries)
            if (!entry->IsSeparator() && entry->childId->id == controlId)
                toolTipText = entry->button->GetToolTipText();
    // The tip control reads the text after this returns, so the pointer goes to a member string
    // and not to a local one.
    info->lpszText = const_cast<LPSTR>(toolTipText.GetString());
    if (toolTip)
        toolTip->SetMaxTipWidth(kTipWidth);
    if (result)
        *result = 0;
    return TRUE;
}

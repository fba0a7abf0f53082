/*
 * Shows a scrolling column or row of picture-and-text buttons, with separators, drag reordering
 * and nested pop-up lists. Changes to entries or settings raise a layout counter; painting and hit
 * testing go through PlaceEntries, which measures again when the counter moved, then assigns
 * positions and updates the scroll bar. Mouse handlers work with entry indexes and turn a
 * completed click into a posted notification or an opened sub-list. A pop-up is the same class
 * with isPopup and ownerList set; when it closes, it sends the picked id to its owner, up to the
 * list that notifies the program.
 */
#include "controls/graphic_button_list.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "controls/growing_scroll_bar.h"
#include "controls/offscreen_dc.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/gdi_pen.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/window_map.h"
#include "utility_ui/background_drawing.h"
#include "utility_ui/font_sizes.h"
#include "utility_ui/window_class.h"
#include "utility_ui/window_docking.h"

namespace {

constexpr UINT kClassStyles = 11;  // vertical and horizontal redraw, double clicks
constexpr UINT kAutoScrollMs = 200;
constexpr UINT kArrowScrollMs = 100;
constexpr UINT kButtonListMouseEnter = 0x2A4;
constexpr int kPopupFrame = 4;

// lfHeight stays 0 as the sign that lfWidth carries the font size instead of a character width;
// MakeButtonListFont converts such a description.
LOGFONT ListFont(int tenths, int weight)
{
    LOGFONT font{};
    font.lfWidth = tenths;
    font.lfWeight = weight;
    font.lfQuality = CLEARTYPE_QUALITY;
    std::strncpy(font.lfFaceName, "MS Shell Dlg", sizeof(font.lfFaceName) - 1);
    return font;
}

// Takes the description by value, so the conversion never changes the stored one. Returns null
// when the font can't be created; drawing then leaves the font selected in the DC as it is.
std::unique_ptr<CFont> MakeButtonListFont(LOGFONT description)
{
    if (description.lfHeight == 0)
        OSPFontPointsToHeightForDisplay(description);
    auto font = std::make_unique<CFont>();
    return font->CreateFontIndirect(&description) ? std::move(font) : nullptr;
}

LPCTSTR RegisteredClass()
{
    return OWPRegisterWindowClass(COCTRLPGraphicButtonListCtrl::kClassName, kClassStyles, nullptr, nullptr, nullptr,
                                  nullptr);
}

// Measuring and drawing share these flags so that lines break at the same places. DT_NOPREFIX
// prints an ampersand as it stands instead of underlining the next letter.
UINT TextFlags(int alignment)
{
    const UINT align = alignment == 1 ? DT_CENTER : alignment == 2 ? DT_RIGHT : DT_LEFT;
    return DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP | align;
}

// The pop-up that shows the drag image.
class DragImageWindow : public CWnd {
public:
    explicit DragImageWindow(const COSPImageList* image) : m_image(image) {}
    // Claims the background as erased, since the picture is drawn over the window anyway.
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnPaint() override
    {
        CPaintDC dc(this);
        if (m_image && m_image->GetImageCount() > 0)
            m_image->Draw(&dc, 0, CPoint(0, 0));
    }

private:
    // Borrowed from the list, which must keep the image alive for as long as this window exists.
    const COSPImageList* m_image;
};

}  // namespace

bool COCTRLP_GBLCEntry::IsSeparator() const
{
    return id == COCTRLPGraphicButtonListCtrl::kSeparatorId;
}

COCTRLPGraphicButtonListCtrl::COCTRLPGraphicButtonListCtrl()
    : captionFontDescription(ListFont(100, 800)), secondLineFontDescription(ListFont(80, 400))
{
    background.SetSolid();
    background.SetColor(RGB(255, 255, 255));
    // Program tests find a button by its caption where the last paint put it.
    using qm::platform::ui::WindowMapEntry;
    // The callback captures `this`, so the destructor has to unregister it.
    qm::platform::ui::RegisterWindowMapSource(this, "commands", [this](std::vector<WindowMapEntry>& out) {
        for (const auto& entry : entries) {
            // An offset of -100000 marks an entry that the last placement left outside the visible
            // run; such buttons are not reported.
            if (entry->IsSeparator() || entry->drawOffset.x <= -100000)
                continue;
            CRect r = entry->entryRect;
            r.OffsetRect(entry->drawOffset);
            if (r.IsRectEmpty())
                continue;
            out.push_back({entry->caption, r, entry->enabled != FALSE, false});
        }
    });
    MapMessage(kButtonListMouseEnter, [this](WPARAM, LPARAM) -> LRESULT {
        // Forgetting the hot entry makes the next mouse move see a change and redraw, even over
        // the same button as before.
        hotIndex = -1;
        return 0;
    });
    // Sent by a sub-list that closes, with the picked id and the screen point. A pop-up passes the
    // pick on by closing too; the list at the root of the chain turns it into a notification.
    MapMessage(kClosePopupMessage, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        const UINT id = static_cast<UINT>(wParam);
        // The casts to SHORT keep the sign on monitors left of or above the primary one: -5
        // arrives as 65531 and becomes -5 again.
        const CPoint screen(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
        if (isPopup) {
            // The closing sub-list released the mouse capture. This pop-up takes it back so that a
            // click outside its window still reaches it.
            SetCapture();
            CRect window;
            GetWindowRect(&window);
            if (id == kNoEntry && window.PtInRect(screen))
                return 0;  // a cancelled pop-up of ours: this one stays
            ClosePopup(id, screen);
        } else if (id != kNoEntry) {
            Notify(id);
        }
        return 0;
    });
}

COCTRLPGraphicButtonListCtrl::~COCTRLPGraphicButtonListCtrl()
{
    // Comes first, so the window map can't call back into a list that is being taken apart.
    qm::platform::ui::UnregisterWindowMapSource(this);
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL COCTRLPGraphicButtonListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, RegisteredClass(), "", style, rect, parent, id);
}

// Timers, drag window and scroll bars are released while the list's window still exists, because
// they belong to it. Entries and sub-lists stay, so a closed pop-up can be opened again with its
// contents.
BOOL COCTRLPGraphicButtonListCtrl::DestroyWindow()
{
    KillTimers();
    EndDragImage();
    ownScrollBar.reset();
    standardScrollBar.reset();
    return CWnd::DestroyWindow();
}

void COCTRLPGraphicButtonListCtrl::Enable(BOOL enable)
{
    EnableWindow(enable);
    Redraw();
}

void COCTRLPGraphicButtonListCtrl::KillTimers()
{
    if (!GetSafeHwnd())
        return;
    KillTimer(kScrollBackTimer);
    KillTimer(kScrollForwardTimer);
    KillTimer(kArrowBackTimer);
    KillTimer(kArrowForwardTimer);
    autoScrollTimer = arrowScrollTimer = 0;
}

void COCTRLPGraphicButtonListCtrl::Stale()
{
    // Only marks the layout as outdated; the measuring waits until EnsureLayout runs. Several
    // changes in a row therefore cost one layout if nothing paints in between.
    ++layoutCounter;
}

std::unique_ptr<COCTRLP_GBLCEntry> COCTRLPGraphicButtonListCtrl::MakeButton(UINT id, LPCTSTR caption,
                                                                           LPCTSTR secondLine, int indent,
                                                                           BOOL enabled, COLORREF captionColor,
                                                                           COLORREF secondLineColor,
                                                                           const LOGFONT* captionFontDesc,
                                                                           const LOGFONT* secondLineFontDesc,
                                                                           COLORREF transparent)
{
    auto entry = std::make_unique<COCTRLP_GBLCEntry>();
    entry->id = id;
    entry->caption = caption ? caption : "";
    entry->secondLine = secondLine ? secondLine : "";
    // The name starts as a copy of the caption and then goes its own way: SetButtonText leaves it
    // alone, and SortByName sorts by it.
    entry->name = entry->caption;
    entry->indent = indent;
    entry->enabled = enabled;
    entry->captionColor = captionColor;
    entry->secondLineColor = secondLineColor;
    entry->transparentColor = transparent;
    // Without a description the entry has no font of its own, and measuring and drawing fall back
    // to the list's font.
    if (captionFontDesc)
        entry->captionFont = MakeButtonListFont(*captionFontDesc);
    if (secondLineFontDesc)
        entry->secondLineFont = MakeButtonListFont(*secondLineFontDesc);
    return entry;
}

// Takes ownership of the entry. With three entries, index 1 inserts before the second one, while
// -1 or 3 appends.
BOOL COCTRLPGraphicButtonListCtrl::Insert(int index, std::unique_ptr<COCTRLP_GBLCEntry> entry)
{
    if (index < 0 || index >= GetCount())
        entries.push_back(std::move(entry));
    else
        entries.insert(entries.begin() + index, std::move(entry));
    Stale();
    Redraw();
    return TRUE;
}

// Always appends. A bitmap that can't be loaded doesn't stop the button from being added; it just
// has no picture.
BOOL COCTRLPGraphicButtonListCtrl::AddButton(UINT id, UINT bitmapId, LPCTSTR caption, LPCTSTR secondLine,
                                             int indent, BOOL enabled, COLORREF captionColor,
                                             COLORREF secondLineColor, const LOGFONT* captionFontDesc,
                                             const LOGFONT* secondLineFontDesc, COLORREF transparent)
{
    auto entry = MakeButton(id, caption, secondLine, indent, enabled, captionColor, secondLineColor, captionFontDesc,
                            secondLineFontDesc, transparent);
    if (bitmapId != 0) {
        auto bitmap = std::make_unique<CBitmap>();
        if (bitmap->LoadBitmap(bitmapId)) {
            bitmap->GetBitmap(&entry->bitmapInfo);
            entry->bitmap = std::move(bitmap);
        }
    }
    return Insert(-1, std::move(entry));
}

// A bitmap name without the leading "#" is not looked up, so the button is inserted without a
// picture.
BOOL COCTRLPGraphicButtonListCtrl::InsertButton(int index, UINT id, LPCTSTR bitmapName, LPCTSTR caption,
                                                LPCTSTR secondLine, int indent, BOOL enabled, COLORREF captionColor,
                                                COLORREF secondLineColor, const LOGFONT* captionFontDesc,
                                                const LOGFONT* secondLineFontDesc, COLORREF transparent)
{
    auto entry = MakeButton(id, caption, secondLine, indent, enabled, captionColor, secondLineColor, captionFontDesc,
                            secondLineFontDesc, transparent);
    // "#123" names the numbered resource.
    if (bitmapName && bitmapName[0] == '#') {
        auto bitmap = std::make_unique<CBitmap>();
        if (bitmap->LoadBitmap(static_cast<UINT>(std::strtoul(bitmapName + 1, nullptr, 10)))) {
            bitmap->GetBitmap(&entry->bitmapInfo);
            entry->bitmap = std::move(bitmap);
        }
    }
    return Insert(index, std::move(entry));
}

BOOL COCTRLPGraphicButtonListCtrl::AddButtonWithSubList(UINT id, UINT bitmapId, LPCTSTR caption, LPCTSTR secondLine,
                                                        int indent, BOOL enabled, COLORREF captionColor,
                                                        COLORREF secondLineColor, const LOGFONT* captionFontDesc,
                                                        const LOGFONT* secondLineFontDesc, COLORREF transparent)
{
    if (!AddButton(id, bitmapId, caption, secondLine, indent, enabled, captionColor, secondLineColor, captionFontDesc,
                   secondLineFontDesc, transparent))
        return FALSE;
    // Relies on AddButton appending, which makes the new button the last entry.
    entries.back()->hasSubList = TRUE;
    auto subList = std::make_unique<COCTRLPGraphicButtonListCtrl>();
    // The shared id ties the button to its sub-list; GetSubList and RemoveButton find the list by
    // it.
    subList->listId = id;
    // The sub-list takes the settings of this moment. Later changes reach it only through
    // ApplySettingsToSubLists.
    subList->CopySettings(*this);
    subLists.push_back(std::move(subList));
    Stale();
    return TRUE;
}

BOOL COCTRLPGraphicButtonListCtrl::AddSeparator(int size, int indent)
{
    return InsertSeparator(-1, size, indent);
}

BOOL COCTRLPGraphicButtonListCtrl::InsertSeparator(int index, int size, int indent)
{
    auto entry = std::make_unique<COCTRLP_GBLCEntry>();
    entry->id = kSeparatorId;
    entry->separatorSize = size;
    entry->indent = indent;
    return Insert(index, std::move(entry));
}

// Returns a pointer the list keeps owning. Entries are held by unique_ptr, so sorting or inserting
// doesn't invalidate it, but removing the entry does.
COCTRLP_GBLCEntry* COCTRLPGraphicButtonListCtrl::Find(UINT id) const
{
    const int index = IndexOf(id);
    return index >= 0 ? entries[static_cast<size_t>(index)].get() : nullptr;
}

// Separators share one id, so they can't be looked up. When several buttons have the same id, the
// first one is found.
int COCTRLPGraphicButtonListCtrl::IndexOf(UINT id) const
{
    if (id == kSeparatorId || id == kNoEntry)
        return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->id == id)
            return static_cast<int>(i);
    return -1;
}

void COCTRLPGraphicButtonListCtrl::RemoveButton(UINT id)
{
    const int index = IndexOf(id);
    if (index < 0)
        return;
    // The sub-lists of this id go together with the button that opens them.
    subLists.erase(std::remove_if(subLists.begin(), subLists.end(),
                                  [id](const auto& list) { return list->listId == id; }),
                   subLists.end());
    entries.erase(entries.begin() + index);
    RemoveRedundantSeparators();
    // Keeps the scroll position on an existing entry: with five entries and the last one on top,
    // removing one moves the position from 4 to 3. The inner maximum covers an emptied list.
    firstVisible = std::min(firstVisible, std::max(0, GetCount() - 1));
    Stale();
    Redraw();
}

void COCTRLPGraphicButtonListCtrl::RemoveAllButtons()
{
    entries.clear();
    subLists.clear();
    firstVisible = 0;
    Stale();
    Redraw();
}

// Looks at the direct sub-lists only; FindListOfId also descends into deeper ones.
COCTRLPGraphicButtonListCtrl* COCTRLPGraphicButtonListCtrl::GetSubList(UINT id) const
{
    for (const auto& list : subLists)
        if (list->listId == id)
            return list.get();
    return nullptr;
}

// Returns the list that holds the button itself, not the sub-list the button opens. This list is
// searched before its sub-lists, and null means no list has the id.
COCTRLPGraphicButtonListCtrl* COCTRLPGraphicButtonListCtrl::FindListOfId(UINT id)
{
    if (IndexOf(id) >= 0)
        return this;
    for (const auto& list : subLists)
        if (COCTRLPGraphicButtonListCtrl* found = list->FindListOfId(id))
            return found;
    return nullptr;
}

void COCTRLPGraphicButtonListCtrl::SetButtonData(UINT id, DWORD value)
{
    if (COCTRLP_GBLCEntry* entry = Find(id))
        entry->userData = value;
}

// Returns 0 for an unknown id, which can't be told apart from a stored 0.
DWORD COCTRLPGraphicButtonListCtrl::GetButtonData(UINT id) const
{
    const COCTRLP_GBLCEntry* entry = Find(id);
    return entry ? entry->userData : 0;
}

// The name isn't drawn, so no repaint is needed.
void COCTRLPGraphicButtonListCtrl::SetButtonName(UINT id, LPCTSTR text)
{
    if (COCTRLP_GBLCEntry* entry = Find(id))
        entry->name = text ? text : "";
}

CString COCTRLPGraphicButtonListCtrl::GetButtonName(UINT id) const
{
    const COCTRLP_GBLCEntry* entry = Find(id);
    return entry ? entry->name : CString();
}

void COCTRLPGraphicButtonListCtrl::SetButtonText(UINT id, LPCTSTR text)
{
    if (COCTRLP_GBLCEntry* entry = Find(id)) {
        entry->caption = text ? text : "";
        Relayout();
    }
}

void COCTRLPGraphicButtonListCtrl::SetButtonTextColor(UINT id, COLORREF colour)
{
    if (COCTRLP_GBLCEntry* entry = Find(id)) {
        entry->captionColor = colour;
        Relayout();
    }
}

void COCTRLPGraphicButtonListCtrl::SetButtonSubText(UINT id, LPCTSTR text)
{
    if (COCTRLP_GBLCEntry* entry = Find(id)) {
        entry->secondLine = text ? text : "";
        Relayout();
    }
}

void COCTRLPGraphicButtonListCtrl::SetButtonSubTextColor(UINT id, COLORREF colour)
{
    if (COCTRLP_GBLCEntry* entry = Find(id)) {
        entry->secondLineColor = colour;
        Relayout();
    }
}

void COCTRLPGraphicButtonListCtrl::SetButtonBitmap(UINT id, UINT resourceId)
{
    COCTRLP_GBLCEntry* entry = Find(id);
    if (!entry)
        return;
    // The old picture and its dimensions go first, so after a failed load the button has no
    // picture and takes no room for one.
    entry->bitmap.reset();
    entry->bitmapInfo = BITMAP{};
    auto bitmap = std::make_unique<CBitmap>();
    if (bitmap->LoadBitmap(resourceId)) {
        bitmap->GetBitmap(&entry->bitmapInfo);
        entry->bitmap = std::move(bitmap);
    }
    Relayout();
}

// Takes ownership of the bitmap. Null removes the picture, and the cleared dimensions make the
// layout treat it as zero by zero.
void COCTRLPGraphicButtonListCtrl::SetButtonImage(UINT id, std::unique_ptr<CBitmap> bitmap, COLORREF transparent)
{
    COCTRLP_GBLCEntry* entry = Find(id);
    if (!entry)
        return;
    entry->bitmap = std::move(bitmap);
    entry->bitmapInfo = BITMAP{};
    if (entry->bitmap)
        entry->bitmap->GetBitmap(&entry->bitmapInfo);
    entry->transparentColor = transparent;
    Relayout();
}

void COCTRLPGraphicButtonListCtrl::SetButtonBackground(UINT id, COLORREF colour)
{
    COCTRLP_GBLCEntry* entry = Find(id);
    if (!entry)
        return;
    // 0xFFFFFFFF is no real colour; it removes the entry's own background, so the list's
    // background shows again.
    if (colour == 0xFFFFFFFF) {
        entry->background.reset();
    } else {
        entry->background = std::make_unique<COSPBackground>();
        entry->background->SetSolid();
        entry->background->SetColor(colour);
    }
    // Colour doesn't affect measurements, so a repaint without a new layout is enough.
    Redraw();
}

void COCTRLPGraphicButtonListCtrl::EnableButton(UINT id, BOOL enabled)
{
    if (COCTRLP_GBLCEntry* entry = Find(id)) {
        entry->enabled = enabled;
        Redraw();
    }
}

void COCTRLPGraphicButtonListCtrl::SetCaptionFont(const LOGFONT& font)
{
    captionFontDescription = font;
    // Dropping the font makes EnsureLayout build one from the new description before it measures.
    captionFont.reset();
    Relayout();
}

void COCTRLPGraphicButtonListCtrl::SetSecondLineFont(const LOGFONT& font)
{
    secondLineFontDescription = font;
    secondLineFont.reset();
    Relayout();
}

void COCTRLPGraphicButtonListCtrl::SetArrowColor(COLORREF colour)
{
    arrowColor = colour == 0xFFFFFFFF ? 0x800000 : colour;
    Relayout();
}

// Sorts by name, ignoring case, and not by caption. Separators have an empty name and so end up in
// front.
void COCTRLPGraphicButtonListCtrl::SortByName()
{
    // Stable: a bubble sort moves only strictly greater names.
    for (size_t pass = 0; pass + 1 < entries.size(); ++pass)
        for (size_t i = 0; i + 1 < entries.size() - pass; ++i)
            if (strcasecmp(entries[i]->name.GetString(), entries[i + 1]->name.GetString()) > 0)
                std::swap(entries[i], entries[i + 1]);
    Relayout();
}

// Copies look and behaviour, but neither entries nor ids nor the windows to notify. The target
// must therefore set up its own contents and messages.
void COCTRLPGraphicButtonListCtrl::CopySettings(const COCTRLPGraphicButtonListCtrl& other)
{
    lightColor = other.lightColor;
    shadowColor = other.shadowColor;
    arrowColor = other.arrowColor;
    imagePosition = other.imagePosition;
    textAlignment = other.textAlignment;
    imageAlignment = other.imageAlignment;
    staticLook = other.staticLook;
    uniformImageWidth = other.uniformImageWidth;
    uniformEntryHeight = other.uniformEntryHeight;
    uniformImageHeight = other.uniformImageHeight;
    showSecondLine = other.showSecondLine;
    imagesOnly = other.imagesOnly;
    allowReorder = other.allowReorder;
    separatorsOnDrop = other.separatorsOnDrop;
    horizontal = other.horizontal;
    buttonWidth = other.buttonWidth;
    popupMinimumWidth = other.popupMinimumWidth;
    alwaysShowScrollBar = other.alwaysShowScrollBar;
    neverShowScrollBar = other.neverShowScrollBar;
    standardScrollBarKind = other.standardScrollBarKind;
    edgeMargin = other.edgeMargin;
    startMargin = other.startMargin;
    endMargin = other.endMargin;
    spacing = other.spacing;
    captionFontDescription = other.captionFontDescription;
    secondLineFontDescription = other.secondLineFontDescription;
    // These were built from the descriptions just replaced, so the next layout has to create them
    // again.
    captionFont.reset();
    secondLineFont.reset();
    background.Assign(other.background);
    Relayout();
}

// Passes this list's settings down level by level; each sub-list then hands its fresh copy to its
// own sub-lists.
void COCTRLPGraphicButtonListCtrl::ApplySettingsToSubLists()
{
    for (const auto& list : subLists) {
        list->CopySettings(*this);
        list->ApplySettingsToSubLists();
    }
}

// While suspended, both Redraw and OnPaint do nothing. Use it around bulk changes and end with
// FALSE, which paints the result once.
void COCTRLPGraphicButtonListCtrl::SuspendPainting(BOOL suspend)
{
    paintingSuspended = static_cast<BYTE>(suspend);
    if (!suspend)
        Redraw();
}

void COCTRLPGraphicButtonListCtrl::Redraw()
{
    // RDW_UPDATENOW paints before the call returns, so on a visible window the placement is
    // already renewed afterwards.
    if (GetSafeHwnd() && !paintingSuspended)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void COCTRLPGraphicButtonListCtrl::Relayout()
{
    Stale();
    Redraw();
}

CRect COCTRLPGraphicButtonListCtrl::UsableRect() const
{
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd())
        GetClientRect(&client);
    // The scroll bar lies inside the client area, so its strip is taken off: a 200 pixel wide
    // column with a 17 pixel bar leaves 183 for the buttons. Without a window the result is empty.
    if (HasScrollBar()) {
        const int thickness = GetSystemMetrics(horizontal ? SM_CYHSCROLL : SM_CXVSCROLL);
        (horizontal ? client.bottom : client.right) -= thickness;
    }
    return client;
}

BOOL COCTRLPGraphicButtonListCtrl::HasScrollBar() const
{
    return (ownScrollBar && ownScrollBar->GetSafeHwnd()) || (standardScrollBar && standardScrollBar->GetSafeHwnd());
}

// Height of caption plus second line, wrapped to `width`. A picture-only list or a width with no
// room for text gives 0.
int COCTRLPGraphicButtonListCtrl::TextHeight(CDC* dc, const COCTRLP_GBLCEntry& entry, int width) const
{
    if (imagesOnly || width <= 0)
        return 0;
    int height = 0;
    CRect box(0, 0, width, 0);
    if (!entry.caption.IsEmpty()) {
        CFont* font = entry.captionFont ? entry.captionFont.get() : captionFont.get();
        CFont* old = font ? dc->SelectObject(font) : nullptr;
        // DT_CALCRECT changes the rectangle it is given, so each text is measured on a fresh copy
        // of the box.
        CRect r = box;
        height += dc->DrawText(entry.caption, &r, DT_CALCRECT | TextFlags(0));
        if (old)
            dc->SelectObject(old);
    }
    if (showSecondLine && !entry.secondLine.IsEmpty()) {
        CFont* font = entry.secondLineFont ? entry.secondLineFont.get() : secondLineFont.get();
        CFont* old = font ? dc->SelectObject(font) : nullptr;
        CRect r = box;
        height += dc->DrawText(entry.secondLine, &r, DT_CALCRECT | TextFlags(0));
        if (old)
            dc->SelectObject(old);
    }
    return height;
}

// Works out picture, text and arrow rectangles relative to the entry's own corner; drawOffset
// moves them to their place later. Scrolling thus doesn't change the rectangles themselves.
void COCTRLPGraphicButtonListCtrl::LayoutEntry(CDC* dc, COCTRLP_GBLCEntry& entry, const CRect& usable)
{
    entry.imageRect = entry.textRect = entry.arrowRect = CRect(0, 0, 0, 0);
    if (entry.IsSeparator()) {
        // Two line pixels with separatorSize pixels on either side: size 5 gives a band of 12.
        const int band = 2 * entry.separatorSize + 2;
        entry.entryRect = horizontal ? CRect(0, 0, band, usable.Height()) : CRect(0, 0, usable.Width(), band);
        return;
    }
    // An entry's own picture position wins if it is 0 or more; a negative one means the list's
    // setting.
    const int position = entry.imagePosition >= 0 ? entry.imagePosition : imagePosition;
    // With uniform widths every picture column is as wide as the widest picture, so the texts line
    // up, even for buttons without a picture.
    const int w = uniformImageWidth ? widestImage : entry.bitmapInfo.bmWidth;
    const int h = horizontal && uniformImageHeight ? tallestImage : entry.bitmapInfo.bmHeight;
    // Along the list: a, across it: c; the same rules in both directions.
    int c0 = 0, c1 = 0;
    if (!horizontal) {
        // With 200 usable pixels, margins of 5 on each side and an indent of 10, the contents run
        // from 15 to 195.
        c0 = startMargin + entry.indent;
        c1 = usable.Width() - endMargin;
    } else {
        c0 = edgeMargin;
        c1 = buttonWidth;
    }
    if (entry.hasSubList) {
        // The arrow strip is cut off the end first, so picture and text can't run into it.
        c1 -= kArrowWidth;
        entry.arrowRect = horizontal ? CRect(0, 0, 0, 0) : CRect(c1, 0, c1 + kArrowWidth, 0);
    }
    const int top = horizontal ? startMargin + entry.indent : edgeMargin;
    int bottom = top;
    if (position == 1 || imagesOnly) {
        // Picture above text: the rectangle spans the full width, and DrawEntry aligns the bitmap
        // inside it.
        entry.imageRect = CRect(c0, top, c1, top + h);
        const int textTop = top + h + spacing;
        const int textHeight = TextHeight(dc, entry, c1 - c0);
        entry.textRect = CRect(c0, textTop, c1, textTop + textHeight);
        bottom = imagesOnly ? entry.imageRect.bottom : (textHeight > 0 ? entry.textRect.bottom : entry.imageRect.bottom);
    } else {
        if (position == 2) {
            entry.imageRect = CRect(c1 - w, top, c1, top + h);
            entry.textRect = CRect(c0, top, c1 - w - spacing, top);
        } else {
            entry.imageRect = CRect(c0, top, c0 + w, top + h);
            // If the picture leaves no room, the text gets an empty rectangle at the far edge, and
            // TextHeight returns 0 for its width.
            entry.textRect = c0 + w >= c1 ? CRect(c1, top, c1, top) : CRect(c0 + w + spacing, top, c1, top);
        }
        // The height can be measured only now, because the wrapping depends on the width that the
        // picture left over.
        entry.textRect.bottom = top + TextHeight(dc, entry, entry.textRect.Width());
        bottom = std::max(entry.imageRect.bottom, entry.textRect.bottom);
    }
    if (!horizontal) {
        entry.entryRect = CRect(0, 0, usable.Width(), bottom + edgeMargin);
        // The arrow's height follows from the finished entry, so it is filled in last.
        entry.arrowRect.bottom = entry.entryRect.bottom;
    } else {
        const int right = std::max(entry.imageRect.right, entry.textRect.right);
        entry.entryRect = CRect(0, 0, right + edgeMargin, usable.Height());
        if (entry.hasSubList)
            entry.arrowRect = CRect(0, usable.Height() - endMargin - kArrowWidth, entry.entryRect.right,
                                    usable.Height() - endMargin);
    }
}

void COCTRLPGraphicButtonListCtrl::EnsureLayout()
{
    // Equal counters mean that nothing changed since the last layout. A laidOutCounter of 0 stands
    // for never laid out, which is why 0 must not count as a match.
    if (layoutCounter == laidOutCounter && laidOutCounter != 0)
        return;
    if (!captionFont)
        captionFont = MakeButtonListFont(captionFontDescription);
    if (!secondLineFont)
        secondLineFont = MakeButtonListFont(secondLineFontDescription);
    if (!lightPen)
        lightPen = std::make_unique<CPen>(PS_SOLID, 1, lightColor);
    if (!shadowPen)
        shadowPen = std::make_unique<CPen>(PS_SOLID, 1, shadowColor);
    if (!blackPen)
        blackPen = std::make_unique<CPen>(PS_SOLID, 1, RGB(0, 0, 0));
    // The largest picture sizes must be known before the first entry is laid out, because uniform
    // sizes apply to every button. This takes a pass of its own.
    widestImage = tallestImage = tallestEntry = 0;
    for (const auto& entry : entries) {
        widestImage = std::max(widestImage, static_cast<int>(entry->bitmapInfo.bmWidth));
        tallestImage = std::max(tallestImage, static_cast<int>(entry->bitmapInfo.bmHeight));
    }
    // A memory DC is enough for measuring text, so a layout needs no paint in progress.
    CDC scratch;
    scratch.CreateCompatibleDC(nullptr);
    const CRect usable = UsableRect();
    for (const auto& entry : entries) {
        LayoutEntry(&scratch, *entry, usable);
        if (!entry->IsSeparator())
            tallestEntry = std::max(tallestEntry, horizontal ? entry->entryRect.Width() : entry->entryRect.Height());
    }
    // Lifts a counter of 0 to 1, so the finished layout isn't mistaken for a missing one.
    laidOutCounter = layoutCounter == 0 ? ++layoutCounter : layoutCounter;
}

// Length of an entry along the list. Uniform height applies to buttons in a vertical list, while
// separators keep their own size.
int COCTRLPGraphicButtonListCtrl::Extent(const COCTRLP_GBLCEntry& entry) const
{
    if (uniformEntryHeight && !horizontal && !entry.IsSeparator())
        return tallestEntry;
    return horizontal ? entry.entryRect.Width() : entry.entryRect.Height();
}

// Gives each entry its offset, starting with firstVisible. With 100 pixels and entries of 40, the
// offsets are 0 and 40; the third would end at 120, so lastVisible becomes 2 and moreBelow TRUE.
// lastVisible is thus the first entry that no longer fits, and -1 means that all fit.
void COCTRLPGraphicButtonListCtrl::PlaceEntries()
{
    EnsureLayout();
    const CRect usable = UsableRect();
    const int length = horizontal ? usable.Width() : usable.Height();
    int run = 0;
    lastVisible = -1;
    moreBelow = FALSE;
    for (int i = 0; i < GetCount(); ++i) {
        COCTRLP_GBLCEntry& entry = *entries[static_cast<size_t>(i)];
        if (i < firstVisible) {
            entry.drawOffset = CPoint(-100000, -100000);
            continue;
        }
        const int extent = Extent(entry);
        if (run + extent > length && lastVisible < 0) {
            lastVisible = i;
            moreBelow = TRUE;
        }
        // Once one entry didn't fit, the following ones are hidden too, even if a smaller one
        // would still have room.
        entry.drawOffset = lastVisible >= 0 ? CPoint(-100000, -100000) : (horizontal ? CPoint(run, 0) : CPoint(0, run));
        run += extent;
    }
    // Comes last because it needs the results of the walk. If a bar appears or goes, it marks the
    // layout stale, as the usable area has changed.
    UpdateScrollBar();
}

int COCTRLPGraphicButtonListCtrl::ScrollMaximum() const
{
    if (lastVisible < 0)
        return firstVisible;
    // The entry count less the number that fits: with 10 entries, the first at 2 and lastVisible
    // 6, four fit and the result is 6.
    return GetCount() + firstVisible - lastVisible + 1 - 1;
}

void COCTRLPGraphicButtonListCtrl::UpdateScrollBar()
{
    if (!GetSafeHwnd())
        return;
    // A scrolled list keeps its bar even if the rest now fits; otherwise the bar would offer no
    // way back to the start.
    const bool show = !neverShowScrollBar && (alwaysShowScrollBar || firstVisible > 0 || moreBelow);
    if (!show) {
        const bool had = HasScrollBar();
        ownScrollBar.reset();
        standardScrollBar.reset();
        // Without the bar the entries have more room, so their texts may wrap differently.
        if (had)
            Stale();
        return;
    }
    const bool had = HasScrollBar();
    CWnd* bar = nullptr;
    if (standardScrollBarKind) {
        if (!standardScrollBar) {
            standardScrollBar = std::make_unique<CScrollBar>();
            const int thickness = GetSystemMetrics(horizontal ? SM_CYHSCROLL : SM_CXVSCROLL);
            const DWORD style = WS_CHILD | WS_VISIBLE | (horizontal ? 0 : SBS_VERT);
            if (!standardScrollBar->Create(style, CRect(0, 0, thickness, thickness), this, 0)) {
                standardScrollBar.reset();
                return;
            }
        }
        bar = standardScrollBar.get();
        if (horizontal)
            OWPDockScrollBarBottom(this, bar);
        else
            OWPDockScrollBarRight(this, bar);
    } else {
        if (!ownScrollBar) {
            ownScrollBar = std::make_unique<COCTRLPScrollBar>();
            if (!ownScrollBar->Create(this, 8, !horizontal)) {
                ownScrollBar.reset();
                return;
            }
            ownScrollBar->SetAnimated(TRUE);
        }
        bar = ownScrollBar.get();
    }
    // Scroll positions are entry indexes, not pixels: when 4 of 10 entries fit, the range runs
    // from 0 to 6.
    const int fitting = lastVisible >= 0 ? lastVisible - firstVisible : GetCount() - firstVisible;
    int maximum = std::max(0, GetCount() - fitting);
    if (moreBelow && GetCount() >= 2)
        maximum = std::max(maximum, 1);
    // The cast requires that both kinds of bar derive from CScrollBar.
    auto* scroll = static_cast<CScrollBar*>(bar);
    scroll->SetScrollRange(0, maximum, FALSE);
    scroll->SetScrollPos(firstVisible, TRUE);
    if (!had)
        Stale();
}

// Places the entries first, so the answer matches the current scroll position and not the last
// paint. Separators are hit as well, and callers have to test for them; -1 means no entry.
int COCTRLPGraphicButtonListCtrl::HitTest(CPoint client)
{
    PlaceEntries();
    const CRect usable = UsableRect();
    // Leaves out the strip of the scroll bar, which UsableRect has already cut off.
    if (!usable.PtInRect(client))
        return -1;
    for (int i = firstVisible; i < GetCount(); ++i) {
        if (lastVisible >= 0 && i >= lastVisible)
            break;
        const COCTRLP_GBLCEntry& entry = *entries[static_cast<size_t>(i)];
        // Uses Extent and not the measured rectangle, so with uniform heights the space below a
        // small button still belongs to it.
        CRect r(0, 0, horizontal ? Extent(entry) : usable.Width(), horizontal ? usable.Height() : Extent(entry));
        r.OffsetRect(entry.drawOffset);
        if (r.PtInRect(client))
            return i;
    }
    return -1;
}

// An entry outside the visible run yields a rectangle far off the screen, and an invalid index
// yields an empty one.
CRect COCTRLPGraphicButtonListCtrl::GetEntryScreenRect(int index)
{
    PlaceEntries();
    if (index < 0 || index >= GetCount())
        return CRect(0, 0, 0, 0);
    const COCTRLP_GBLCEntry& entry = *entries[static_cast<size_t>(index)];
    CRect r = entry.entryRect;
    r.OffsetRect(entry.drawOffset);
    ClientToScreen(&r);
    return r;
}

UINT COCTRLPGraphicButtonListCtrl::GetIdAt(int index) const
{
    return index >= 0 && index < GetCount() ? entries[static_cast<size_t>(index)]->id : kNoEntry;
}

// Draws one entry at its placed offset. State 0 is plain, 1 is under the mouse and 2 is pressed;
// the state changes the frame, and 2 also shifts the contents.
void COCTRLPGraphicButtonListCtrl::DrawEntry(CDC* dc, const COCTRLP_GBLCEntry& entry, int state)
{
    const CPoint at = entry.drawOffset;
    CRect box = entry.entryRect;
    box.OffsetRect(at);
    if (entry.background)
        entry.background->Draw(this, dc, box);
    if (entry.IsSeparator()) {
        // A shadow line with a light line next to it makes the separator look engraved.
        const int middle = entry.separatorSize;
        CPen* old = dc->SelectObject(shadowPen.get());
        if (horizontal) {
            dc->MoveTo(at.x + middle, box.top + 2);
            dc->LineTo(at.x + middle, box.bottom - 2);
            dc->SelectObject(lightPen.get());
            dc->MoveTo(at.x + middle + 1, box.top + 2);
            dc->LineTo(at.x + middle + 1, box.bottom - 2);
        } else {
            dc->MoveTo(box.left + startMargin + entry.indent, at.y + middle);
            dc->LineTo(box.right - endMargin, at.y + middle);
            dc->SelectObject(lightPen.get());
            dc->MoveTo(box.left + startMargin + entry.indent, at.y + middle + 1);
            dc->LineTo(box.right - endMargin, at.y + middle + 1);
        }
        dc->SelectObject(old);
        return;
    }
    // A pressed button moves picture and text one pixel right and down; background and frame stay
    // where they are.
    const int shift = state == 2 ? 1 : 0;
    // In the static look a disabled entry is drawn in its normal colours, because such a list
    // doesn't react to clicks at all.
    const bool enabled = entry.enabled || staticLook;
    if (entry.bitmap) {
        CRect image = entry.imageRect;
        image.OffsetRect(at.x + shift, at.y + shift);
        const int alignment = entry.imageAlignment >= 0 ? entry.imageAlignment : imageAlignment;
        int x = image.left;
        // Centring a 32 pixel picture in a rectangle 100 pixels wide moves it 34 pixels in.
        if (alignment == 1)
            x = image.left + (image.Width() - entry.bitmapInfo.bmWidth) / 2;
        else if (alignment == 2)
            x = image.right - entry.bitmapInfo.bmWidth;
        if (!enabled) {
            OSPEmbossBitmap(dc, entry.bitmap.get(), x, image.top, background.m_color, lightColor);
        } else if (entry.transparentColor == 0xFFFFFFFF) {
            CDC memory;
            if (memory.CreateCompatibleDC(dc)) {
                CBitmap* previous = memory.SelectObject(entry.bitmap.get());
                dc->BitBlt(x, image.top, entry.bitmapInfo.bmWidth, entry.bitmapInfo.bmHeight, &memory, 0, 0, SRCCOPY);
                // The bitmap belongs to the entry, so it must be out of the memory DC before that
                // DC is destroyed.
                memory.SelectObject(previous);
            }
        } else {
            OSPDrawTransparentBitmap(dc, entry.bitmap.get(), x, image.top, entry.transparentColor);
        }
    }
    if (!imagesOnly) {
        CRect text = entry.textRect;
        text.OffsetRect(at.x + shift, at.y + shift);
        text.bottom = box.bottom;
        const UINT flags = TextFlags(entry.textAlignment >= 0 ? entry.textAlignment : textAlignment);
        dc->SetBkMode(TRANSPARENT);
        CFont* font = entry.captionFont ? entry.captionFont.get() : captionFont.get();
        CFont* old = font ? dc->SelectObject(font) : nullptr;
        dc->SetTextColor(enabled ? entry.captionColor : lightColor);
        // DrawText returns the height of the wrapped caption, which is where the second line
        // starts.
        const int height = entry.caption.IsEmpty() ? 0 : dc->DrawText(entry.caption, &text, flags);
        if (showSecondLine && !entry.secondLine.IsEmpty()) {
            CFont* second = entry.secondLineFont ? entry.secondLineFont.get() : secondLineFont.get();
            if (second)
                dc->SelectObject(second);
            text.top += height;
            dc->SetTextColor(enabled ? entry.secondLineColor : lightColor);
            dc->DrawText(entry.secondLine, &text, flags);
        }
        if (old)
            dc->SelectObject(old);
    }
    if (entry.hasSubList) {
        CRect arrow = entry.arrowRect;
        arrow.OffsetRect(at);
        CPen arrowPen(PS_SOLID, 1, entry.enabled ? arrowColor : lightColor);
        CPen* old = dc->SelectObject(&arrowPen);
        if (!horizontal) {
            dc->MoveTo(arrow.left, box.top + 3);
            dc->LineTo(arrow.left, box.bottom - 3);
            const int cy = box.top + box.Height() / 2;
            // Eight vertical strokes of 15, 13 and so on down to 1 pixel. The added 1 makes up for
            // the end point that LineTo leaves out.
            for (int i = 0; i < 8; ++i) {  // pointing right
                dc->MoveTo(arrow.left + 3 + i, cy - (7 - i));
                dc->LineTo(arrow.left + 3 + i, cy + (7 - i) + 1);
            }
        } else {
            dc->MoveTo(box.left + 3, arrow.top);
            dc->LineTo(box.right - 3, arrow.top);
            const int cx = box.left + box.Width() / 2;
            for (int i = 0; i < 8; ++i) {  // pointing down
                dc->MoveTo(cx - (7 - i), arrow.top + 3 + i);
                dc->LineTo(cx + (7 - i) + 1, arrow.top + 3 + i);
            }
        }
        dc->SelectObject(old);
    }
    if (entry.enabled && !staticLook && state != 0) {
        CRect frame = box;
        frame.DeflateRect(1, 1);
        // Light on the left and top with black on the right and bottom looks raised; the pressed
        // state swaps the two pens.
        CPen* first = state == 1 ? lightPen.get() : blackPen.get();
        CPen* second = state == 1 ? blackPen.get() : lightPen.get();
        CPen* old = dc->SelectObject(first);
        dc->MoveTo(frame.left, frame.bottom - 1);
        dc->LineTo(frame.left, frame.top);
        dc->LineTo(frame.right - 1, frame.top);
        // Changing the pen doesn't move the current position, so the right edge goes on from the
        // corner just reached.
        dc->SelectObject(second);
        dc->LineTo(frame.right - 1, frame.bottom - 1);
        dc->LineTo(frame.left, frame.bottom - 1);
        dc->SelectObject(old);
    }
}

void COCTRLPGraphicButtonListCtrl::DrawDropMarker(CDC* dc)
{
    // The marker goes in front of the entry under the mouse. With none there, it goes behind the
    // last visible entry.
    int target = hotIndex >= 0 ? hotIndex : (lastVisible >= 0 ? lastVisible : GetCount());
    int along = 0;
    if (target < GetCount() && target >= firstVisible && entries[static_cast<size_t>(target)]->drawOffset.x > -100000) {
        const CPoint at = entries[static_cast<size_t>(target)]->drawOffset;
        along = horizontal ? at.x : at.y;
    } else {
        // No usable offset to take over, so the lengths of the visible entries are added up to
        // find the end of the run.
        for (int i = firstVisible; i < GetCount() && (lastVisible < 0 || i < lastVisible); ++i)
            along += Extent(*entries[static_cast<size_t>(i)]);
    }
    // A light colour equal to the background would be invisible, so its complement is used: white,
    // 0xFFFFFF, becomes black.
    const COLORREF colour = lightColor == background.m_color ? (~lightColor & 0xFFFFFF) : lightColor;
    CPen pen(PS_SOLID, 2, colour);
    CPen* old = dc->SelectObject(&pen);
    const CRect usable = UsableRect();
    if (horizontal) {
        dc->MoveTo(along, usable.top);
        dc->LineTo(along, usable.bottom);
    } else {
        dc->MoveTo(usable.left, along);
        dc->LineTo(usable.right, along);
        // Strokes of 9, 7, 5, 3 and 1 pixels, mirrored at the two edges, form tips that point
        // inwards.
        for (int i = 0; i < 5; ++i) {  // arrowheads at both ends
            dc->MoveTo(usable.left + i, along - (4 - i));
            dc->LineTo(usable.left + i, along + (4 - i) + 1);
            dc->MoveTo(usable.right - 1 - i, along - (4 - i));
            dc->LineTo(usable.right - 1 - i, along + (4 - i) + 1);
        }
    }
    dc->SelectObject(old);
}

BOOL COCTRLPGraphicButtonListCtrl::OnEraseBkgnd(CDC*)
{
    // The background is painted into the offscreen picture by OnPaint; erasing here would only
    // cause flicker.
    return TRUE;
}

void COCTRLPGraphicButtonListCtrl::OnPaint()
{
    // Created before the early return on purpose: constructing it marks the window as painted, and
    // without that the system would keep sending paint messages.
    CPaintDC dc(this);
    if (paintingSuspended || !IsWindowVisible())
        return;
    PlaceEntries();
    CRect client;
    GetClientRect(&client);
    COCTRLPOffscreenDC offscreen(&dc, client);
    if (!offscreen.IsReady())
        return;
    CDC& memory = *offscreen.Memory();
    if (!IsWindowEnabled())
        memory.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    const CRect usable = UsableRect();
    background.Draw(this, &memory, usable);
    for (int i = firstVisible; i < GetCount(); ++i) {
        if (lastVisible >= 0 && i >= lastVisible)
            break;
        // While the mouse button is down only the pressed entry is highlighted, never the one the
        // mouse passes over. During a drag no entry is, as the drop marker shows the target.
        int state = 0;
        if (!dragging) {
            if (buttonDown && i == pressedIndex)
                state = 2;
            else if (!buttonDown && i == hotIndex)
                state = 1;
        }
        DrawEntry(&memory, *entries[static_cast<size_t>(i)], state);
    }
    if (dragging)
        DrawDropMarker(&memory);
}

void COCTRLPGraphicButtonListCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Wrapping depends on the client size, so the paint after a resize has to measure again.
    Stale();
}

void COCTRLPGraphicButtonListCtrl::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    Stale();
}

bool COCTRLPGraphicButtonListCtrl::BeforeStart(CPoint client) const
{
    return horizontal ? client.x < 0 : client.y < 0;
}

void COCTRLPGraphicButtonListCtrl::OnLButtonDown(UINT, CPoint point)
{
    KillTimers();
    pressedIndex = HitTest(point);
    pressPoint = point;
    buttonDown = TRUE;
    // With the capture the release arrives here even outside the window, so buttonDown can't get
    // stuck on a press that ends elsewhere.
    SetCapture();
    if (CWnd* top = GetTopLevelParent(); top && !isPopup)
        top->SetForegroundWindow();
    Redraw();
}

void COCTRLPGraphicButtonListCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    // For a window class with double clicks, the second press arrives as this message instead of a
    // button-down, so fast clicking would otherwise lose every other press.
    OnLButtonDown(flags, point);
}

void COCTRLPGraphicButtonListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    // Each move ends a running auto-scroll; it is started again below if the mouse is still beyond
    // an edge.
    if (GetSafeHwnd() && autoScrollTimer) {
        KillTimer(autoScrollTimer);
        autoScrollTimer = 0;
    }
    mouseTracker.OnMouseMove(this, flags, point);
    // Holding a button beyond either end of the list scrolls it, so an entry can be carried to a
    // place that isn't visible yet.
    if (allowReorder && buttonDown) {
        const CRect usable = UsableRect();
        if (BeforeStart(point)) {
            autoScrollTimer = kScrollBackTimer;
            SetTimer(autoScrollTimer, kAutoScrollMs);
        } else if ((horizontal ? point.x >= usable.right : point.y >= usable.bottom) && moreBelow) {
            autoScrollTimer = kScrollForwardTimer;
            SetTimer(autoScrollTimer, kAutoScrollMs);
        }
    }
    if (dragging)
        MoveDragImage(point);
    const int under = HitTest(point);
    // Repaints only when the mouse reaches a different entry, not on every move.
    if (under != hotIndex) {
        hotIndex = under;
        // A drag starts when the entry under the mouse changes while a button is held, so movement
        // within one button remains a click. Separators can't be dragged.
        if (allowReorder && buttonDown && !dragging && pressedIndex >= 0 &&
            !entries[static_cast<size_t>(pressedIndex)]->IsSeparator()) {
            dragging = TRUE;
            BeginDragImage(point);
        }
        Redraw();
    }
}

void COCTRLPGraphicButtonListCtrl::OnLButtonUp(UINT, CPoint point)
{
    KillTimers();
    const int under = HitTest(point);
    // The flag is remembered because it is cleared before the click test that needs it. A release
    // without a press in this list is then not taken for a click.
    const bool wasDown = buttonDown;
    buttonDown = FALSE;
    if (dragging) {
        dragging = FALSE;
        EndDragImage();
        if (GetCapture() == this && !isPopup)
            ReleaseCapture();
        // Beyond the start means the first place; any other spot without an entry gives -1, which
        // MoveEntry takes as the end.
        const int target = under >= 0 ? under : BeforeStart(point) ? 0 : -1;
        MoveEntry(pressedIndex, target);
        Redraw();
        return;
    }
    if (!isPopup && GetCapture() == this)
        ReleaseCapture();
    // A click counts only if press and release hit the same entry, so the user can back out by
    // moving off before letting go.
    if (!staticLook && wasDown && under >= 0 && under == pressedIndex) {
        COCTRLP_GBLCEntry& entry = *entries[static_cast<size_t>(under)];
        if (entry.enabled && !entry.IsSeparator()) {
            if (entry.hasSubList) {
                // A vertical list opens the sub-list to the right of the button, a horizontal one
                // below it.
                CRect r = GetEntryScreenRect(under);
                if (horizontal)
                    OpenSubList(GetSubList(entry.id), r.left, r.bottom);
                else
                    OpenSubList(GetSubList(entry.id), r.right, r.top);
            } else {
                // Copied because the entry isn't used again once the pop-up has closed and its
                // owner has heard of the pick.
                const UINT id = entry.id;
                CPoint screen = point;
                ClientToScreen(&screen);
                if (isPopup)
                    ClosePopup(id, screen);  // the window goes: only locals from here
                else
                    Notify(id);
                return;
            }
        }
    } else if (isPopup) {
        CRect client;
        GetClientRect(&client);
        // A pop-up holds the mouse capture, so it also sees clicks outside its window. Those
        // cancel it, and the screen point lets each owner decide whether the click was meant for
        // it.
        if (!client.PtInRect(point)) {
            CPoint screen = point;
            ClientToScreen(&screen);
            ClosePopup(kNoEntry, screen);
            return;
        }
    }
    Redraw();
}

void COCTRLPGraphicButtonListCtrl::BeginDragImage(CPoint client)
{
    const COCTRLP_GBLCEntry& entry = *entries[static_cast<size_t>(pressedIndex)];
    // A button without a picture can still be dragged; then only the drop marker shows the move.
    if (!entry.bitmap || entry.bitmapInfo.bmWidth <= 0 || entry.bitmapInfo.bmHeight <= 0)
        return;
    dragImage = std::make_unique<COSPImageList>();
    if (!dragImage->Create(entry.bitmapInfo.bmWidth, entry.bitmapInfo.bmHeight, OSP_ILC_MASK, 1, 0) ||
        dragImage->Add(entry.bitmap.get(), entry.transparentColor) < 0) {
        dragImage.reset();
        return;
    }
    // The picture hangs centred on the mouse: for 32 by 32 pixels the hot spot is (16, 16).
    dragHotSpot = CPoint(entry.bitmapInfo.bmWidth / 2, entry.bitmapInfo.bmHeight / 2);
    dragWindow = std::make_unique<DragImageWindow>(dragImage.get());
    if (!dragWindow->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, "", WS_POPUP,
                              CRect(0, 0, entry.bitmapInfo.bmWidth, entry.bitmapInfo.bmHeight), this, 0)) {
        dragWindow.reset();
        return;
    }
    MoveDragImage(client);
    // Shown without activation, so the list keeps the focus during the drag.
    dragWindow->ShowWindow(SW_SHOWNOACTIVATE);
}

void COCTRLPGraphicButtonListCtrl::MoveDragImage(CPoint client)
{
    if (!dragWindow || !dragWindow->GetSafeHwnd())
        return;
    CPoint screen = client;
    ClientToScreen(&screen);
    dragWindow->SetWindowPos(nullptr, screen.x - dragHotSpot.x, screen.y - dragHotSpot.y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void COCTRLPGraphicButtonListCtrl::EndDragImage()
{
    // The window draws from the image through a borrowed pointer, so it has to go first.
    dragWindow.reset();
    dragImage.reset();
}

void COCTRLPGraphicButtonListCtrl::OnRButtonDown(UINT, CPoint point)
{
    KillTimers();
    // Reports the id under the mouse, or kNoEntry for empty space. Nothing is sent unless both a
    // window and a message have been set.
    if (rightClickWindow && rightClickMessage) {
        const int under = HitTest(point);
        ::PostMessage(rightClickWindow, rightClickMessage, rightClickWParam,
                      static_cast<LPARAM>(under >= 0 ? GetIdAt(under) : kNoEntry));
    }
}

BOOL COCTRLPGraphicButtonListCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    // Brings moreBelow up to date before it decides about the direction. Each wheel message moves
    // by one entry, however large its delta is.
    PlaceEntries();
    if (delta > 0 && firstVisible > 0)
        ScrollBy(-1);
    else if (delta < 0 && moreBelow)
        ScrollBy(+1);
    return TRUE;
}

void COCTRLPGraphicButtonListCtrl::OnMouseLeave()
{
    hotIndex = -1;
    mouseTracker.Reset();
    Redraw();
}

void COCTRLPGraphicButtonListCtrl::OnCaptureChanged(CWnd*)
{
    hotIndex = -1;
    mouseTracker.Reset();
    Redraw();
}

void COCTRLPGraphicButtonListCtrl::OnKillFocus(CWnd* newWindow)
{
    CWnd::OnKillFocus(newWindow);
    // The UI layer does not name the window that takes the focus, so a pop-up
    // that just opened one of its own pop-ups (which takes the focus) stays:
    // that pop-up closes the chain when it goes.
    for (const auto& list : subLists)
        if (list->isPopup && list->ownerList == this && list->GetSafeHwnd())
            return;
    // The point lies outside every window, so no owner in the chain takes the cancel for a click
    // on itself, and all pop-ups close. It also fits the 16 bits per coordinate of the close
    // message.
    if (isPopup && !dynamic_cast<COCTRLPGraphicButtonListCtrl*>(newWindow))
        ClosePopup(kNoEntry, CPoint(-10000, -10000));
}

void COCTRLPGraphicButtonListCtrl::ScrollBy(int step)
{
    // Limits the position to existing entries; for an empty list both bounds are 0.
    firstVisible = std::clamp(firstVisible + step, 0, std::max(0, GetCount() - 1));
    Stale();
    Redraw();
    // A suspended or hidden list isn't painted by Redraw, so the placement is renewed here for
    // callers that read moreBelow.
    PlaceEntries();
}

void COCTRLPGraphicButtonListCtrl::OnTimer(UINT_PTR id)
{
    PlaceEntries();
    if (id == kScrollBackTimer || id == kArrowBackTimer) {
        if (firstVisible > 0)
            ScrollBy(-1);
        // Sets the same timer id again, so the scrolling continues until a mouse move or
        // KillTimers stops it.
        SetTimer(id, id == kScrollBackTimer ? kAutoScrollMs : kArrowScrollMs);
    } else if (id == kScrollForwardTimer || id == kArrowForwardTimer) {
        if (moreBelow)
            ScrollBy(+1);
        SetTimer(id, id == kScrollForwardTimer ? kAutoScrollMs : kArrowScrollMs);
    } else {
        CWnd::OnTimer(id);
    }
}

void COCTRLPGraphicButtonListCtrl::Scroll(UINT code, int position)
{
    // The maximum depends on lastVisible, which must belong to the current position.
    PlaceEntries();
    const int maximum = ScrollMaximum();
    switch (code) {
    case SB_LINEUP:
    // A page moves one entry, just like a line.
    case SB_PAGEUP:
        firstVisible = std::max(0, firstVisible - 1);
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        if (firstVisible < maximum)
            ++firstVisible;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The bar's range counts entries, so the thumb position is used directly as the first
        // visible index.
        firstVisible = std::clamp(position, 0, std::max(0, GetCount() - 1));
        break;
    case SB_TOP:
        firstVisible = 0;
        break;
    case SB_BOTTOM:
        firstVisible = maximum;
        break;
    default:
        // Other codes, such as the end of scrolling, change nothing and skip the repaint.
        return;
    }
    Stale();
    Redraw();
    PlaceEntries();
}

void COCTRLPGraphicButtonListCtrl::OnHScroll(UINT code, UINT position, CScrollBar*)
{
    Scroll(code, static_cast<int>(position));
}

void COCTRLPGraphicButtonListCtrl::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    Scroll(code, static_cast<int>(position));
}

// Moves the entry at `from` in front of the one at `to`; -1 means the end. An invalid `from`, as
// after a press on empty space, is ignored.
void COCTRLPGraphicButtonListCtrl::MoveEntry(int from, int to)
{
    if (from < 0 || from >= GetCount() || from == to)
        return;
    if (to == from + 1 || (from == GetCount() - 1 && to == -1)) {
        // Dropped just behind itself: the button stays.
        if (separatorsOnDrop)
            InsertSeparator(from, 5, 0);
        else
            return;
    } else {
        auto entry = std::move(entries[static_cast<size_t>(from)]);
        entries.erase(entries.begin() + from);
        // Removing the entry shifts those behind it down by one. Moving 1 in front of 4 therefore
        // inserts at 3, while moving 4 in front of 1 inserts at 1.
        int place = to < 0 ? GetCount() : (to > from ? to - 1 : to);
        place = std::min(place, GetCount());
        entries.insert(entries.begin() + place, std::move(entry));
    }
    if (separatorsOnDrop)
        RemoveRedundantSeparators();
    Stale();
    Redraw();
    // Posted after the new order is complete, with the list id and the list itself, so the
    // receiver can read the result.
    if (reorderWindow)
        ::PostMessage(reorderWindow, reorderMessage, listId, reinterpret_cast<LPARAM>(this));
}

// Drops separators at both ends and all but one of neighbouring ones. One removal can expose the
// next, hence the repetition: with S for a separator, S A S S B S ends as A S B.
void COCTRLPGraphicButtonListCtrl::RemoveRedundantSeparators()
{
    bool removed = true;
    while (removed) {
        removed = false;
        if (!entries.empty() && entries.front()->IsSeparator()) {
            entries.erase(entries.begin());
            removed = true;
        } else if (!entries.empty() && entries.back()->IsSeparator()) {
            entries.pop_back();
            removed = true;
        } else {
            for (size_t i = 0; i + 1 < entries.size(); ++i)
                if (entries[i]->IsSeparator() && entries[i + 1]->IsSeparator()) {
                    entries.erase(entries.begin() + static_cast<long>(i) + 1);
                    removed = true;
                    // The indexes have shifted after the removal, so the search starts over.
                    break;
                }
        }
    }
    Stale();
}

void COCTRLPGraphicButtonListCtrl::Notify(UINT id)
{
    if (id == kNoEntry || id == kSeparatorId)
        return;
    // The parent gets the message if no window was chosen; without either, the click is dropped.
    HWND target = notifyWindow;
    if (!target)
        if (CWnd* parent = GetParent())
            target = parent->GetSafeHwnd();
    if (!target)
        return;
    // Both forms are posted, so the receiver acts after the mouse handling here is finished and
    // may even destroy the list. The command form carries 16 bits of the id: 70000 would arrive as
    // 4464.
    if (notifyByCommand)
        ::PostMessage(target, WM_COMMAND, LOWORD(id), reinterpret_cast<LPARAM>(GetSafeHwnd()));
    else
        ::PostMessage(target, notifyMessage, reinterpret_cast<WPARAM>(this), id);
}

// Shows a sub-list as a pop-up at a screen position. A null or empty sub-list is ignored, so
// callers may pass the result of GetSubList unchecked.
void COCTRLPGraphicButtonListCtrl::OpenSubList(COCTRLPGraphicButtonListCtrl* subList, int screenX, int screenY)
{
    if (!subList || subList->entries.empty())
        return;
    const CRect usable = UsableRect();
    // The width is final but the height provisional: texts can be measured only after the window
    // has its width.
    CRect rect(screenX, screenY, screenX + std::max(usable.Width(), popupMinimumWidth), screenY + usable.Height());
    rect.InflateRect(kPopupFrame, kPopupFrame);
    subList->isPopup = TRUE;
    subList->ownerList = this;
    // Closing destroys the window but not the list, so reopening it creates a new window for the
    // same entries.
    if (!subList->GetSafeHwnd() &&
        !subList->CreateEx(WS_EX_TOPMOST, RegisteredClass(), "", WS_POPUP | WS_BORDER, rect, nullptr, 0))
        return;
    subList->Stale();
    subList->EnsureLayout();
    int total = 0;
    for (const auto& entry : subList->entries)
        total += subList->Extent(*entry);
    // Three entries of 30 pixels with an edge margin of 4 give a height of 97.
    rect.bottom = rect.top + total + subList->edgeMargin + 3;
    RECT fitted = rect;
    // May move or change the rectangle to suit the monitor, so the window is placed by the fitted
    // values.
    OWPFitRectToMonitor(this, fitted);
    subList->SetWindowPos(nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                          SWP_NOZORDER);
    subList->ShowWindow(SW_SHOW);
    // Focus and capture are what let the pop-up notice that the user turned elsewhere: losing the
    // focus or a click outside closes it.
    subList->SetFocus();
    subList->SetCapture();
}

void COCTRLPGraphicButtonListCtrl::ClosePopup(UINT id, CPoint screen)
{
    if (GetCapture() == this)
        ReleaseCapture();
    // Saved before the members are cleared. Clearing isPopup first keeps the focus change during
    // destruction from closing this pop-up a second time.
    COCTRLPGraphicButtonListCtrl* owner = ownerList;
    isPopup = FALSE;
    ownerList = nullptr;
    // Sent, not posted: the owner learns the pick before this window goes
    // and the focus moves, which would otherwise close the owner first.
    if (owner && owner->GetSafeHwnd())
        owner->SendMessage(kClosePopupMessage, id,
                           static_cast<LPARAM>(MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))));
    // The list object itself lives on in its owner, ready to be opened again.
    DestroyWindow();
}

COCTRLPGraphicButtonPopup::~COCTRLPGraphicButtonPopup()
{
    Destroy();
}

// Builds a carrier list with a single button, id 1, whose sub-list is the actual pop-up. A
// repeated call keeps the existing one and returns TRUE.
BOOL COCTRLPGraphicButtonPopup::Create(CWnd* parent, const RECT& rect, DWORD style, UINT id)
{
    if (list)
        return TRUE;
    list = std::make_unique<COCTRLPGraphicButtonListCtrl>();
    if (!list->Create(style, rect, parent, id) ||
        !list->AddButtonWithSubList(1, 0, "FILLER POPUP OBJECT", "FILLER POPUP OBJECT", 0, TRUE, 0, 0, nullptr,
                                    nullptr, 0xFFFFFFFF)) {
        // A half-built carrier is dropped, so `list` is either complete or null, and the other
        // methods rely on that.
        list.reset();
        return FALSE;
    }
    return TRUE;
}

// The returned list belongs to the carrier and is valid until Destroy. Fill it before ShowAt,
// because an empty list isn't shown.
COCTRLPGraphicButtonListCtrl* COCTRLPGraphicButtonPopup::GetList() const
{
    return list ? list->GetSubList(1) : nullptr;
}

// Carries the settings of the carrier list over to the pop-up, replacing those made on the pop-up
// directly.
void COCTRLPGraphicButtonPopup::ApplySettings()
{
    if (list)
        list->ApplySettingsToSubLists();
}

void COCTRLPGraphicButtonPopup::ShowAt(int screenX, int screenY)
{
    // The carrier acts as owner, so it receives the pick and sends the notification. The pop-up is
    // at least as wide as the carrier's usable area.
    if (list)
        list->OpenSubList(GetList(), screenX, screenY);
}

void COCTRLPGraphicButtonPopup::Destroy()
{
    // Also destroys the pop-up and its nested sub-lists, since the carrier owns them.
    list.reset();
}

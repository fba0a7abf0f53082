/*
 * Shows a column of entries (text, pictures, lines, spaces and owner-drawn blocks) stacked from
 * top to bottom in a scrollable window. A change to the list runs Relayout, which measures the
 * entries and sets up the scroll bar, and then Paint, which draws through an offscreen surface.
 * DrawEntry does both the measuring and the drawing, chosen by a flag. While the control is frozen
 * both steps return at once, so a batch of inserts can be laid out once at the end. Layout also
 * waits until the window exists; the first paint makes up for it.
 */
#include "controls/white_page_notes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "controls/offscreen_dc.h"
#include "imaging/standard_palette.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "utility_ui/font_sizes.h"

namespace {

constexpr UINT kScrollBarId = 1;
constexpr DWORD kRightAlignBar = 0x0004;  // SBS_RIGHTALIGN
// Flags for EnableScrollBar that grey out a single arrow.
constexpr UINT kDisableUp = 1, kDisableDown = 2;
// Shared by measuring and drawing, so that both break lines and expand tabs by the same rules.
// DT_NOPREFIX keeps an ampersand in a note as plain text.
constexpr UINT kTextFlags = DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK;

LOGFONT DefaultEntryFont()
{
    return OSPMakeLogFont("MS Shell Dlg", 100, FALSE, FALSE, CLEARTYPE_QUALITY);
}

}  // namespace

COCTRLPWhitePageNotesEntry::COCTRLPWhitePageNotesEntry()
    : time(static_cast<DWORD>(std::time(nullptr))), font(DefaultEntryFont())
{
}

COCTRLPWhitePageNotesEntry::~COCTRLPWhitePageNotesEntry()
{
    Release();
}

// Frees only what is flagged as owned, then clears pointers and flags so that a second call does
// nothing. Owned data goes to std::free, so it must come from malloc or a relative, while bitmap
// and image must come from new.
void COCTRLPWhitePageNotesEntry::Release()
{
    if (bitmapOwned)
        delete bitmap;
    if (imageOwned)
        delete image;
    if (dataOwned)
        std::free(data);
    bitmap = nullptr;
    image = nullptr;
    data = nullptr;
    bitmapOwned = imageOwned = dataOwned = FALSE;
}

// Assignment begins with Release, so the pointers and ownership flags must already be null and
// FALSE through their default initialisers.
COCTRLPWhitePageNotesEntry::COCTRLPWhitePageNotesEntry(COCTRLPWhitePageNotesEntry&& other) noexcept
{
    *this = std::move(other);
}

// Takes over the resources together with their ownership flags, then empties the source so that
// its destructor frees nothing. The entries vector depends on this when it shifts elements.
COCTRLPWhitePageNotesEntry& COCTRLPWhitePageNotesEntry::operator=(COCTRLPWhitePageNotesEntry&& other) noexcept
{
    // Without this test a self-move would release the resources and then copy the cleared
    // pointers.
    if (this == &other)
        return *this;
    Release();
    kind = other.kind;
    time = other.time;
    alignment = other.alignment;
    font = other.font;
    colour = other.colour;
    indent = other.indent;
    text = other.text;
    bitmap = other.bitmap;
    bitmapOwned = other.bitmapOwned;
    image = other.image;
    imageOwned = other.imageOwned;
    size = other.size;
    drawCallback = other.drawCallback;
    data = other.data;
    dataOwned = other.dataOwned;
    other.bitmap = nullptr;
    other.image = nullptr;
    other.data = nullptr;
    other.bitmapOwned = other.imageOwned = other.dataOwned = FALSE;
    return *this;
}

std::unique_ptr<CPalette> OCTRLPCreateNotesPalette(const RGBQUAD entries[256])
{
    // LOGPALETTE already contains one entry, so 255 more make 256: 8 + 255 * 4 = 1028 bytes.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        logical->palPalEntry[i] = {entries[i].rgbRed, entries[i].rgbGreen, entries[i].rgbBlue, 0};
    auto palette = std::make_unique<CPalette>();
    if (!palette->CreatePalette(logical))
        return nullptr;
    return palette;
}

COCTRLPWhitePageNotes::COCTRLPWhitePageNotes()
{
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    // Only displays of at most 256 colours need a palette: 8 bits on one plane builds it, 32 bits
    // leaves it null.
    if (screen.GetDeviceCaps(BITSPIXEL) * screen.GetDeviceCaps(PLANES) <= 8) {
        RGBQUAD table[256];
        OIPFillStandardPalette(table);
        palette = OCTRLPCreateNotesPalette(table);
    }
}

COCTRLPWhitePageNotes::~COCTRLPWhitePageNotes() = default;

void COCTRLPWhitePageNotes::SetBackgroundColor(COLORREF color)
{
    pageColor = color;
    Paint();
}

void COCTRLPWhitePageNotes::SetDragCursor(HCURSOR cursor)
{
    dragCursor = cursor;
}

// The entries can still be changed while frozen; only layout and painting stop. Passing FALSE does
// the same as Unfreeze.
void COCTRLPWhitePageNotes::Freeze(BOOL freeze)
{
    frozen = freeze;
    Relayout();
    Paint();
}

void COCTRLPWhitePageNotes::Unfreeze()
{
    frozen = FALSE;
    Relayout();
    Paint();
}

CRect COCTRLPWhitePageNotes::GetViewRect()
{
    CRect view;
    if (!GetSafeHwnd())
        return view;
    GetClientRect(view);
    if (scrollBar && scrollBar->GetSafeHwnd()) {
        CRect bar;
        scrollBar->GetWindowRect(bar);
        // The bar's rectangle is in screen coordinates, so only its width is used. A client 300
        // wide with a bar of 17 leaves 283 for the entries.
        view.right -= bar.Width();
    }
    return view;
}

int COCTRLPWhitePageNotes::GetContentHeight()
{
    if (!GetSafeHwnd())
        return 0;
    CClientDC dc(this);
    const CRect view = GetViewRect();
    int height = 0;
    for (const auto& entry : entries)
        height += DrawEntry(&dc, entry, 0, view.Width(), view.Height(), false);
    // One blank line in the device context's current font is added as a margin below the last
    // entry.
    return height + dc.GetTextExtent(CString(" ")).cy;
}

int COCTRLPWhitePageNotes::GetScrollPosition() const
{
    return scrollBar && scrollBar->GetSafeHwnd() ? scrollBar->GetScrollPos() : 0;
}

void COCTRLPWhitePageNotes::UpdateScrollRange()
{
    if (!scrollBar || !scrollBar->GetSafeHwnd())
        return;
    // The thumb reaches nMax - page + 1, so the range is widened by the page
    // less one: the last rows of the content stay reachable.
    constexpr int kPage = 10;
    // Content 500 high in a view of 300 gives extra 200 and nMax 209, so the furthest position is
    // 209 - 10 + 1 = 200.
    const int extra = std::max(0, GetContentHeight() - GetViewRect().Height());
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = extra + kPage - 1;
    info.nPage = kPage;
    scrollBar->SetScrollInfo(&info, TRUE);
    // Setting the current position again clamps it to the new range, updates the arrows and
    // repaints.
    Scroll(SB_THUMBPOSITION, scrollBar->GetScrollPos());
}

void COCTRLPWhitePageNotes::Refresh()
{
    Relayout();
    Paint();
}

void COCTRLPWhitePageNotes::Relayout()
{
    if (frozen || !GetSafeHwnd())
        return;
    // Set before anything below can paint: Scroll leads to PaintTo, which would call Relayout
    // again without end while this is FALSE.
    laidOut = TRUE;
    CRect view = GetViewRect();
    const int height = GetContentHeight();
    // The bar is created the first time the content is too tall and is kept afterwards, even if
    // the content shrinks. With the right-align style it can be given the whole view and places
    // itself at the right edge.
    if (height > view.Height() && !scrollBar) {
        auto bar = std::make_unique<CScrollBar>();
        if (bar->Create(WS_CHILD | WS_VISIBLE | SBS_VERT | kRightAlignBar, view, this, kScrollBarId))
            scrollBar = std::move(bar);
        // The bar narrows the view, and text may then wrap onto more lines, which is why the
        // height is measured again below.
        view = GetViewRect();
    }
    if (scrollBar) {
        // The position field stays zero, so each layout returns to the top. Range and page are
        // provisional here; UpdateScrollRange sets the final ones.
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMax = std::max(0, GetContentHeight() - view.Height());
        info.nPage = 25;
        scrollBar->SetScrollInfo(&info, TRUE);
        info.fMask = SIF_PAGE;
        info.nPage = 10;
        scrollBar->SetScrollInfo(&info, TRUE);
    }
    Scroll(SB_THUMBPOSITION, 0);
    {
        CClientDC dc(this);
        dc.FillSolidRect(view, pageColor);
    }
    if (scrollBar)
        UpdateScrollRange();
    else
        Paint();
}

void COCTRLPWhitePageNotes::Paint()
{
    // A hidden window is skipped; OnPaint draws it once it is shown.
    if (frozen || !GetSafeHwnd() || !IsWindowVisible())
        return;
    CClientDC dc(this);
    PaintTo(&dc);
}

void COCTRLPWhitePageNotes::PaintTo(CDC* target)
{
    // Entries inserted before the window existed were never laid out, because Relayout returned
    // early.
    if (!laidOut)
        Relayout();
    const CRect view = GetViewRect();
    COCTRLPOffscreenDC offscreen(target, view);
    if (!offscreen.IsReady())
        return;
    CDC& memory = *offscreen.Memory();
    BITMAP tile{};
    // The size test also keeps the loops below finite, since a zero width or height would never
    // advance them. A tile 64 wide in a client of 200 is drawn at 0, 64, 128 and 192.
    if (pageBitmap && pageBitmap->GetBitmap(&tile) && tile.bmWidth > 0 && tile.bmHeight > 0) {
        CRect client;
        GetClientRect(client);
        CDC source;
        source.CreateCompatibleDC(target);
        CBitmap* previous = source.SelectObject(pageBitmap);
        for (int y = 0; y < client.bottom; y += tile.bmHeight)
            for (int x = 0; x < client.right; x += tile.bmWidth)
                memory.BitBlt(x, y, tile.bmWidth, tile.bmHeight, &source, 0, 0, SRCCOPY);
        source.SelectObject(previous);
    } else {
        memory.FillSolidRect(CRect(0, 0, view.Width(), view.Height()), pageColor);
    }
    // A disabled control shows just its background.
    if (IsWindowEnabled()) {
        // Starts above the view by the scrolled distance; each entry's height then places the next
        // one.
        int y = -GetScrollPosition();
        for (const auto& entry : entries)
            y += DrawEntry(&memory, entry, y, view.Width(), view.Height(), true);
    }
}

// Returns the entry's height. With draw false it measures and y is ignored. When drawing, an entry
// that starts at or below the bottom returns 0, so heights summed while painting are not the
// content height; use GetContentHeight for that. Entries above the top still go through, because
// their heights position the ones that follow.
int COCTRLPWhitePageNotes::DrawEntry(CDC* dc, const COCTRLPWhitePageNotesEntry& entry, int y, int width,
                                     int viewHeight, bool draw)
{
    if (draw && y >= viewHeight)
        return 0;
    switch (entry.kind) {
    case COCTRLPWhitePageNotesEntry::kText: {
        LOGFONT description = entry.font;
        // The font's lfWidth carries the size in tenths of a point, hence 72 * 10 = 720. A value
        // of 100 at 96 pixels per inch gives 9600 / 720 = 13 pixels. The width is then zeroed so
        // that the font keeps its natural proportions. Fonts passed to InsertText must follow the
        // same convention.
        description.lfHeight = dc->GetDeviceCaps(LOGPIXELSY) * description.lfWidth / 720;
        description.lfWidth = 0;
        CFont font;
        // If the font can't be made, the text uses whichever font the device context already
        // holds.
        const bool made = font.CreateFontIndirect(&description) != FALSE;
        CFont* oldFont = made ? dc->SelectObject(&font) : nullptr;
        int height = 0;
        if (draw) {
            UINT flags = kTextFlags;
            CRect rect(entry.indent, y, width, y + viewHeight);
            if (entry.alignment == COCTRLPWhitePageNotesEntry::kCentred) {
                rect.right = width - entry.indent;
                flags |= DT_CENTER;
            } else if (entry.alignment == COCTRLPWhitePageNotesEntry::kRight) {
                flags |= DT_RIGHT;
            }
            const COLORREF oldColour = dc->SetTextColor(entry.colour);
            const int oldMode = dc->SetBkMode(TRANSPARENT);
            height = dc->DrawText(entry.text, rect, flags);
            dc->SetBkMode(oldMode);
            dc->SetTextColor(oldColour);
        } else {
            CRect rect(entry.indent, 0, width, viewHeight);
            height = dc->DrawText(entry.text, rect, DT_CALCRECT | kTextFlags);
        }
        if (oldFont)
            dc->SelectObject(oldFont);
        return height;
    }
    case COCTRLPWhitePageNotesEntry::kPicture: {
        int pictureWidth = 0, pictureHeight = 0;
        // A bitmap takes precedence over an image. An entry with neither, or with an unreadable
        // bitmap, takes up no height.
        if (entry.bitmap) {
            BITMAP info{};
            if (!entry.bitmap->GetBitmap(&info))
                return 0;
            pictureWidth = info.bmWidth;
            pictureHeight = info.bmHeight;
        } else if (entry.image) {
            pictureWidth = static_cast<int>(entry.image->GetWidth());
            pictureHeight = static_cast<int>(entry.image->GetHeight());
        } else {
            return 0;
        }
        if (draw) {
            int x = 0;
            if (entry.alignment == COCTRLPWhitePageNotesEntry::kCentred)
                x = width / 2 - pictureWidth / 2;
            else if (entry.alignment == COCTRLPWhitePageNotesEntry::kRight)
                x = width - pictureWidth;
            x = std::max(0, x + entry.indent) + entry.indent;
            if (entry.bitmap) {
                CDC source;
                source.CreateCompatibleDC(dc);
                CBitmap* previous = source.SelectObject(entry.bitmap);
                dc->BitBlt(x, y, pictureWidth, pictureHeight, &source, 0, 0, SRCCOPY);
                // The entry's bitmap has to leave this temporary context, as a bitmap can be
                // selected into only one at a time.
                source.SelectObject(previous);
            } else {
                entry.image->BitBlt(dc, x, y);
            }
        }
        return pictureHeight;
    }
    case COCTRLPWhitePageNotesEntry::kLine:
        if (draw) {
            CPen pen;
            pen.CreatePen(PS_SOLID, entry.size, entry.colour);
            CPen* oldPen = dc->SelectObject(&pen);
            // The pen is centred on the line, so half its thickness is added: size 4 at y 10 is
            // drawn along 12 and stays within its strip.
            dc->MoveTo(entry.indent, y + entry.size / 2);
            dc->LineTo(width - entry.indent, y + entry.size / 2);
            dc->SelectObject(oldPen);
        }
        return entry.size;
    case COCTRLPWhitePageNotesEntry::kOwnerDrawn:
        if (!entry.drawCallback)
            return 0;
        // The callback runs in the measuring pass too, with y 0, and whatever it returns counts as
        // the entry's height.
        return entry.drawCallback(dc, draw ? y : 0, width, viewHeight, entry.data, entry.time);
    default:
        return entry.size;
    }
}

// An index that is negative or past the end appends, and the index really used is returned: with
// three entries, -1 gives 3. Later inserts or removals in front of an entry shift its index.
int COCTRLPWhitePageNotes::Insert(int index, COCTRLPWhitePageNotesEntry&& entry)
{
    if (index < 0 || index >= GetEntryCount())
        index = GetEntryCount();
    entries.insert(entries.begin() + index, std::move(entry));
    Relayout();
    Paint();
    return index;
}

int COCTRLPWhitePageNotes::InsertEntry(int index, COCTRLPWhitePageNotesEntry&& entry)
{
    return Insert(index, std::move(entry));
}

int COCTRLPWhitePageNotes::InsertText(int index, LPCTSTR text, UINT alignment, COLORREF colour, const LOGFONT* font,
                                      int indent)
{
    COCTRLPWhitePageNotesEntry entry;
    entry.kind = COCTRLPWhitePageNotesEntry::kText;
    entry.text = text ? text : "";
    entry.alignment = alignment;
    entry.colour = colour;
    if (font)
        entry.font = *font;
    entry.indent = indent;
    return Insert(index, std::move(entry));
}

// With owned TRUE the entry deletes the bitmap, so it must come from new. Otherwise the caller
// keeps it alive for as long as the entry exists.
int COCTRLPWhitePageNotes::InsertBitmap(int index, CBitmap* picture, UINT alignment, int indent, BOOL owned)
{
    COCTRLPWhitePageNotesEntry entry;
    entry.kind = COCTRLPWhitePageNotesEntry::kPicture;
    entry.bitmap = picture;
    entry.bitmapOwned = owned;
    entry.alignment = alignment;
    entry.indent = indent;
    return Insert(index, std::move(entry));
}

int COCTRLPWhitePageNotes::InsertLine(int index, int width, COLORREF colour, int indent)
{
    COCTRLPWhitePageNotesEntry entry;
    entry.kind = COCTRLPWhitePageNotesEntry::kLine;
    entry.size = width;
    entry.colour = colour;
    entry.indent = indent;
    return Insert(index, std::move(entry));
}

int COCTRLPWhitePageNotes::InsertSpace(int index, int height)
{
    COCTRLPWhitePageNotesEntry entry;
    entry.kind = COCTRLPWhitePageNotesEntry::kSpace;
    entry.size = height;
    return Insert(index, std::move(entry));
}

void COCTRLPWhitePageNotes::RemoveEntry(int index)
{
    if (index < 0 || index >= GetEntryCount())
        return;
    // Later entries are move-assigned one place down, which releases the removed entry's resources
    // on the way.
    entries.erase(entries.begin() + index);
    Relayout();
    Paint();
}

void COCTRLPWhitePageNotes::RemoveAll()
{
    entries.clear();
    Relayout();
    Paint();
}

void COCTRLPWhitePageNotes::OnPaint()
{
    // Needed while frozen as well, to validate the region and stop further WM_PAINT messages.
    CPaintDC dc(this);
    if (!frozen)
        PaintTo(&dc);
}

BOOL COCTRLPWhitePageNotes::OnEraseBkgnd(CDC*)
{
    // Claims the background as erased: PaintTo covers the whole view, and a separate erase would
    // flicker.
    return TRUE;
}

void COCTRLPWhitePageNotes::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (bar && bar != scrollBar.get())
        return;
    Scroll(code, static_cast<int>(position));
}

// Every position change ends up here and is clamped. For kDragScroll the position is a distance to
// add, for the thumb codes it is absolute, and the other codes ignore it.
void COCTRLPWhitePageNotes::Scroll(UINT code, int position)
{
    if (!scrollBar || !scrollBar->GetSafeHwnd())
        return;
    int low = 0, high = 0;
    scrollBar->GetScrollRange(&low, &high);
    // The limit allows for the page size, unlike the raw range: 0 to 209 with a page of 10 ends at
    // 200.
    high = std::max(low, scrollBar->GetScrollLimit());
    const int current = scrollBar->GetScrollPos();
    const int view = GetViewRect().Height();
    int next = current;
    switch (code) {
    case SB_LINEUP: next = current - 10; break;
    case SB_LINEDOWN: next = current + 10; break;
    case SB_PAGEUP: next = current - view; break;
    case SB_PAGEDOWN: next = current + view; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = position; break;
    case SB_TOP: next = low; break;
    case SB_BOTTOM: next = high; break;
    case kDragScroll: next = current + position; break;
    default: return;
    }
    next = std::clamp(next, low, high);
    scrollBar->SetScrollPos(next, TRUE);
    UINT arrows = ESB_ENABLE_BOTH;
    // With nothing to scroll both arrows are off; at either end only the arrow pointing further
    // out is.
    if (low == high)
        arrows = ESB_DISABLE_BOTH;
    else if (next == low)
        arrows = kDisableUp;
    else if (next == high)
        arrows = kDisableDown;
    scrollBar->EnableScrollBar(arrows);
    Paint();
}

void COCTRLPWhitePageNotes::OnLButtonDown(UINT flags, CPoint point)
{
    dragging = TRUE;
    // Capture keeps the moves and the release coming here when the pointer leaves the window.
    SetCapture();
    lastMousePoint = point;
    if (dragCursor)
        ::SetCursor(dragCursor);
    CWnd::OnLButtonDown(flags, point);
}

void COCTRLPWhitePageNotes::OnMouseMove(UINT flags, CPoint point)
{
    if ((flags & MK_LBUTTON) && dragging && scrollBar) {
        // The content follows the pointer: moving up from y 80 to 60 scrolls by +20. The last
        // point has to be updated on each move, because Scroll adds to the current position.
        Scroll(kDragScroll, lastMousePoint.y - point.y);
        lastMousePoint = point;
    }
    CWnd::OnMouseMove(flags, point);
}

void COCTRLPWhitePageNotes::OnLButtonUp(UINT flags, CPoint point)
{
    dragging = FALSE;
    ReleaseCapture();
    CWnd::OnLButtonUp(flags, point);
}

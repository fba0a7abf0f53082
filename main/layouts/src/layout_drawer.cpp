/*
 * Fits a layout into a screen rectangle and draws its tiles with images, icons, texts, captions,
 * numbers and badges. Layout computes one scale and offset and builds an entry for each tile.
 * Drawing, hit testing, moving and resizing work on those entries, so it has to run first. Entries
 * point to tiles the layout owns, so once tiles are deleted, Layout or SetLayout must run before
 * the entries are used again. Fonts and the fitted image rectangle are made on first drawing and
 * kept until RecomputeSubAreas drops them. RenderLayoutImage takes the same path into an
 * off-screen bitmap.
 */
#include "layouts/layout_drawer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "controls/teeth_selection_functions.h"
#include "imaging/image.h"
#include "platform/ui/dc.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/icon.h"
#include "platform/ui/wnd.h"
#include "layouts/layout.h"
#include "layouts/layout_image_tracker.h"
#include "utility/colour_helpers.h"
#include "utility_ui/drawing_helpers.h"
#include "utility_ui/font_sizes.h"
#include "utility/number_text_formats.h"
#include "utility/rect_trackers.h"
#include "utility/translator.h"

namespace {

// A COLORREF keeps red in its lowest byte and blue in the third, so 0xFF0000 is blue and 0x00FFFF
// is yellow.
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kSilver = 0xC0C0C0;
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kLightGrey = 0xE0E0E0;
constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kNavy = 0x800000;
// DT_CALCRECT makes DrawText measure without drawing, and DT_NOPREFIX keeps an ampersand as a
// character instead of underlining the next one.
constexpr UINT kMeasure = DT_CALCRECT | DT_NOCLIP | DT_NOPREFIX;
constexpr UINT kSingleLineCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// Cuts toward zero. Adding 0.5 before the call rounds a positive value to the nearest integer
// instead.
int Trunc(double value) { return static_cast<int>(value); }

std::unique_ptr<CFont> FontOfSize(CDC* dc, int tenths)
{
    LOGFONT font = OSPMakeLogFont("MS Shell Dlg", tenths, TRUE, FALSE, CLEARTYPE_QUALITY);
    OSPFontPointsToHeight(font, dc);
    // A height of 0 would make GDI choose a default size, so the caller gets null instead of a
    // font of the wrong size.
    if (font.lfHeight == 0)
        return nullptr;
    return OSPCreateFontFromLogFont(font);
}

CSize MeasureText(CDC* dc, CFont* font, const CString& text)
{
    // The old font is selected back before returning, because a font must not be deleted while it
    // is selected in a context, and the probe font in OLPFitFontToBox is destroyed soon after.
    CFont* previous = dc->SelectObject(font);
    CRect r(0, 0, 0, 0);
    dc->DrawText(text, &r, kMeasure);
    if (previous)
        dc->SelectObject(previous);
    return CSize(r.Width(), r.Height());
}

// Text drawn transparent in a colour with a font, the context put back.
void DrawTextIn(CDC* dc, CFont* font, const CString& text, CRect rect, COLORREF colour, UINT format)
{
    CFont* previous = dc->SelectObject(font);
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF previousColour = dc->SetTextColor(colour);
    // DrawText takes a writable rectangle. rect is this function's own copy, so the caller's stays
    // as it was.
    dc->DrawText(text, &rect, format);
    dc->SetTextColor(previousColour);
    dc->SetBkMode(mode);
    if (previous)
        dc->SelectObject(previous);
}

// Several lines centred each on its own and together as a block.
void DrawCentredBlock(CDC* dc, CFont* font, const CString& text, const CRect& box, COLORREF colour)
{
    // DT_VCENTER works for single lines alone, so the height of the block is measured and its top
    // set by hand. A text 30 high in a box of 50 starts 10 below the top of the box.
    const CSize size = MeasureText(dc, font, text);
    CRect block(box.left, box.top + (box.Height() - size.cy) / 2, box.right, 0);
    block.bottom = block.top + size.cy;
    DrawTextIn(dc, font, text, block, colour, DT_CENTER | DT_NOPREFIX | DT_NOCLIP);
}

}  // namespace

// Measures the text once at size 200 and scales that size by the tighter of the two ratios, taking
// text size as proportional to font size. A box of 70 by 30 is first trimmed to 60 by 30. A text
// measuring 100 by 40 then gives min(30 / 40, 60 / 100) = 0.6 and size 120. A maximum of 0 means
// no upper limit. Null comes back for an empty text, a box without room or a font that cannot be
// made, and the drawing methods then leave the text out.
std::unique_ptr<CFont> OLPFitFontToBox(CDC* dc, const CString& text, const CRect& box, int maximum)
{
    if (!dc || text.IsEmpty())
        return nullptr;
    std::unique_ptr<CFont> measuring = FontOfSize(dc, 200);
    if (!measuring)
        return nullptr;
    const CSize size = MeasureText(dc, measuring.get(), text);
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    CRect fitted = box;
    if (fitted.Width() > 10)
        fitted.DeflateRect(5, 0);
    if (fitted.Width() <= 0 || fitted.Height() <= 0)
        return nullptr;
    int tenths = Trunc(200.0 * std::min(static_cast<double>(fitted.Height()) / size.cy,
                                        static_cast<double>(fitted.Width()) / size.cx));
    if (maximum > 0)
        tenths = std::min(tenths, maximum);
    if (tenths <= 0)
        return nullptr;
    return FontOfSize(dc, tenths);
}

COLPLayoutDrawerTileEntry::COLPLayoutDrawerTileEntry() { OSPTeethSelectionInit(&Teeth); }
COLPLayoutDrawerTileEntry::~COLPLayoutDrawerTileEntry() = default;

void COLPLayoutDrawerTileEntry::RecomputeSubAreas()
{
    const int width = TileRect.Width();
    const int height = TileRect.Height();
    ImageArea = TileRect;
    ImageArea.bottom = TileRect.top + Trunc(0.8 * height);
    TextArea = CRect(TileRect.left, ImageArea.bottom, TileRect.right, TileRect.bottom);
    Badge = CRect(ImageArea.right - Trunc(0.125 * width), ImageArea.bottom - Trunc(0.125 * ImageArea.Height()),
                  ImageArea.right, ImageArea.bottom);
    Badge.OffsetRect(-2, 0);
    // The empty rectangle and null fonts tell the drawing methods to fit them again, because the
    // old ones belong to the former areas.
    ImageRect.SetRectEmpty();
    CaptionFont.reset();
    NumberFont.reset();
    BadgeFont.reset();
}

COLPLayoutDrawer::COLPLayoutDrawer() { OSPTeethSelectionInit(&m_teeth); }

COLPLayoutDrawer::~COLPLayoutDrawer() { DeleteEntries(); }

void COLPLayoutDrawer::DeleteEntries()
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        delete m_entries[i];
    m_entries.RemoveAll();
}

// The old entries point to tiles of the old layout, so they go first, and the new layout has no
// entries until Layout is called. The drawer borrows the layout and does not delete it.
void COLPLayoutDrawer::SetLayout(COLPLayout* layout)
{
    DeleteEntries();
    m_layout = layout;
}

// Lets go of the layout and the tracker too, so Layout and DrawAll do nothing until a layout is
// set again.
void COLPLayoutDrawer::RemoveAllEntries()
{
    DeleteEntries();
    m_layout = nullptr;
    m_tracker = nullptr;
}

// Entries hold their own copy of the format, so the existing ones are updated along with the one
// that later entries start from.
void COLPLayoutDrawer::SetTeethSelectionFormat(const tagOSPTeethSelection& format)
{
    m_teeth = format;
    for (int i = 0; i < GetEntryCount(); ++i)
        m_entries[i]->Teeth = format;
}

void COLPLayoutDrawer::SetTeethNumberingFormat(uint32_t value)
{
    m_teeth.species = value;
    for (int i = 0; i < GetEntryCount(); ++i)
        m_entries[i]->Teeth.species = value;
}

// The four values are margins taken off the client area. If they leave nothing, the earlier
// entries stay as they are.
void COLPLayoutDrawer::LayoutInClient(CWnd* window, int left, int top, int right, int bottom)
{
    if (!window || !window->GetSafeHwnd())
        return;
    CRect client;
    window->GetClientRect(&client);
    client.DeflateRect(left, top, right, bottom);
    if (!client.IsRectEmpty())
        Layout(client);
}

void COLPLayoutDrawer::Layout(const RECT& rect)
{
    const CRect target(rect);
    if (target.IsRectEmpty())
        return;
    // Comes after the check for an empty target, so such a call keeps the last arrangement. From
    // here on a missing or empty layout leaves no entries at all.
    DeleteEntries();
    if (!m_layout || m_layout->GetTileCount() == 0)
        return;
    const CRect bounds = m_layout->GetBounds();
    if (bounds.IsRectEmpty())
        return;
    const double w = bounds.Width();
    const double h = bounds.Height();
    // One scale for both directions keeps the proportions, and the offsets centre the result. A
    // layout of 20 by 10 in a target of 210 by 110 gets min(10.5, 11) = 10.5, fills the width and
    // starts 2.5, rounded to 3, below the top. The left and top of the bounds are not subtracted,
    // which relies on a normalized layout that starts at (0, 0).
    m_scale = std::min(target.Width() / w, target.Height() / h);
    m_offsetX = target.left + Trunc((target.Width() - w * m_scale) * 0.5 + 0.5);
    m_offsetY = target.top + Trunc((target.Height() - h * m_scale) * 0.5 + 0.5);
    for (int i = 0; i < m_layout->GetTileCount(); ++i) {
        auto* entry = new (std::nothrow) COLPLayoutDrawerTileEntry;
        if (!entry)
            return;
        COLPLayoutTile* tile = m_layout->GetTileAt(i);
        entry->Layout = m_layout;
        entry->Tile = tile;
        // Left and top are cut off while right and bottom are rounded, so that neighbours can
        // overlap by a pixel but do not leave a gap. At scale 10.5 a tile ending at 5 reaches 53,
        // and the next one starts at 52.
        entry->TileRect = CRect(Trunc(tile->Rect.left * m_scale), Trunc(tile->Rect.top * m_scale),
                                Trunc(tile->Rect.right * m_scale + 0.5), Trunc(tile->Rect.bottom * m_scale + 0.5));
        entry->TileRect.OffsetRect(m_offsetX, m_offsetY);
        entry->Teeth = m_teeth;
        entry->RecomputeSubAreas();
        m_entries.Add(entry);
    }
}

COLPLayoutDrawerTileEntry* COLPLayoutDrawer::GetEntryAt(int index) const
{
    if (index < 0 || index >= GetEntryCount())
        return nullptr;
    return m_entries[index];
}

COLPLayoutDrawerTileEntry* COLPLayoutDrawer::FindEntry(const COLPLayoutTile* tile) const
{
    for (int i = 0; i < GetEntryCount(); ++i)
        if (m_entries[i]->Tile == tile)
            return m_entries[i];
    return nullptr;
}

// Converts a distance and not a position, so the offset plays no part: at scale 10, 24 pixels
// become 2 units. A scale of zero or less cannot be divided by sensibly and gives a zero delta.
CSize COLPLayoutDrawer::ScreenToLayoutDelta(int dx, int dy) const
{
    if (m_scale <= 0)
        return CSize(0, 0);
    return CSize(OSPRound(dx / m_scale), OSPRound(dy / m_scale));
}

CPoint COLPLayoutDrawer::ScreenToLayout(int x, int y) const
{
    if (m_scale <= 0)
        return CPoint(0, 0);
    return CPoint(OSPRound((x - m_offsetX) / m_scale), OSPRound((y - m_offsetY) / m_scale));
}

// Treats the edges as Layout does in the other direction, with left and top cut off and right and
// bottom rounded.
CRect COLPLayoutDrawer::ScreenRectToLayout(const RECT& rect) const
{
    if (m_scale <= 0)
        return CRect(0, 0, 0, 0);
    return CRect(Trunc((rect.left - m_offsetX) / m_scale), Trunc((rect.top - m_offsetY) / m_scale),
                 Trunc((rect.right - m_offsetX) / m_scale + 0.5), Trunc((rect.bottom - m_offsetY) / m_scale + 0.5));
}

// Goes to whole layout units and back to the screen. With scale 10 and offset 4, x = 37 gives (37
// - 4) / 10 = 3.3, which becomes 3 and returns as 34.
CPoint COLPLayoutDrawer::SnapToGrid(int x, int y) const
{
    const CPoint p = ScreenToLayout(x, y);
    return CPoint(OSPRound(p.x * m_scale) + m_offsetX, OSPRound(p.y * m_scale) + m_offsetY);
}

// Searches from the last entry back because DrawAll paints in ascending order, so the tile painted
// on top wins where tiles overlap. On a miss, entry is set to null if it was given.
COLPLayoutTile* COLPLayoutDrawer::HitTestTile(int x, int y, COLPLayoutDrawerTileEntry** entry) const
{
    for (int i = GetEntryCount() - 1; i >= 0; --i)
        if (m_entries[i]->TileRect.PtInRect(CPoint(x, y))) {
            if (entry)
                *entry = m_entries[i];
            return m_entries[i]->Tile;
        }
    if (entry)
        *entry = nullptr;
    return nullptr;
}

// Takes the first hit in ascending order, so where tiles overlap it can name a different entry
// than HitTestTile.
COLPLayoutDrawerTileEntry* COLPLayoutDrawer::HitTestImageArea(int x, int y) const
{
    for (int i = 0; i < GetEntryCount(); ++i)
        if (m_entries[i]->IsPointInImageArea(CPoint(x, y)))
            return m_entries[i];
    return nullptr;
}

BOOL COLPLayoutDrawer::IsPointInSelectedTile(int x, int y) const
{
    for (int i = 0; i < GetEntryCount(); ++i)
        if (m_entries[i]->Tile->IsSelected() && m_entries[i]->TileRect.PtInRect(CPoint(x, y)))
            return TRUE;
    return FALSE;
}

// Looks at the corners of selected tiles and returns 4 for top left, 5 for top right, 6 for bottom
// left, 7 for bottom right and -1 for none. ResizeSelected takes a handle number of its own, so
// the order of the corners array matters to callers that pass this result on.
int COLPLayoutDrawer::HitTestHandle(int x, int y) const
{
    for (int i = 0; i < GetEntryCount(); ++i) {
        if (!m_entries[i]->Tile->IsSelected())
            continue;
        const CRect& r = m_entries[i]->TileRect;
        const CPoint corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
        for (int c = 0; c < 4; ++c) {
            // PtInRect leaves out the right and bottom edges, so a corner at 100 responds from 95
            // to 104.
            const CRect square(corners[c].x - 5, corners[c].y - 5, corners[c].x + 5, corners[c].y + 5);
            if (square.PtInRect(CPoint(x, y)))
                return 4 + c;
        }
    }
    return -1;
}

// The entry follows the mouse distance exactly while the tile moves in whole layout units. At
// scale 10, a move of 24 pixels shifts the entry by 24 and the tile by 2.
void COLPLayoutDrawer::MoveSelected(int dx, int dy)
{
    if (!m_layout)
        return;
    const CSize delta = ScreenToLayoutDelta(dx, dy);
    for (int i = 0; i < GetEntryCount(); ++i) {
        COLPLayoutDrawerTileEntry& entry = *m_entries[i];
        if (!entry.Tile->IsSelected())
            continue;
        entry.TileRect.OffsetRect(dx, dy);
        entry.Tile->Offset(delta.cx, delta.cy);
        entry.RecomputeSubAreas();
    }
    // This may shift all tiles in layout units, but the entries, the scale and the offsets stay as
    // they are. Layout has to run again to bring the two back in step.
    m_layout->Normalize();
}

// Applies the same handle to the screen rectangle with the pixel distance and to the tile's
// rectangle with the distance in layout units. As in MoveSelected, the sub-areas are then derived
// anew and the layout is normalized.
void COLPLayoutDrawer::ResizeSelected(int dx, int dy, int handle)
{
    if (!m_layout)
        return;
    const CSize delta = ScreenToLayoutDelta(dx, dy);
    for (int i = 0; i < GetEntryCount(); ++i) {
        COLPLayoutDrawerTileEntry& entry = *m_entries[i];
        if (!entry.Tile->IsSelected())
            continue;
        entry.TileRect = OSPResizeRectByHandle(entry.TileRect, handle, dx, dy, 1, 1);
        entry.Tile->Rect = OSPResizeRectByHandle(entry.Tile->Rect, handle, delta.cx, delta.cy, 1, 1);
        entry.RecomputeSubAreas();
    }
    m_layout->Normalize();
}

// Marks the tile's rectangle as invalid and leaves the painting to a later paint message. A tile
// without an entry is ignored.
void COLPLayoutDrawer::RedrawTile(CWnd* window, const COLPLayoutTile* tile) const
{
    const COLPLayoutDrawerTileEntry* entry = FindEntry(tile);
    if (window && window->GetSafeHwnd() && entry)
        window->RedrawWindow(&entry->TileRect, nullptr, RDW_INVALIDATE);
}

// The kept fonts and image rectangle have to go when a tile's text or image has changed, because
// the drawing methods reuse them as long as they exist.
void COLPLayoutDrawer::RefreshTile(CWnd* window, const COLPLayoutTile* tile)
{
    if (COLPLayoutDrawerTileEntry* entry = FindEntry(tile))
        entry->RecomputeSubAreas();
    RedrawTile(window, tile);
}

void COLPLayoutDrawer::RefreshSelectedTiles(CWnd* window)
{
    for (int i = 0; i < GetEntryCount(); ++i)
        if (m_entries[i]->Tile->IsSelected())
            RefreshTile(window, m_entries[i]->Tile);
}

// The blue marks belong to the default style. With the framed or plain style set, this is false
// even for a selected tile.
bool COLPLayoutDrawer::SelectionMarks(const COLPLayoutTile& tile) const
{
    return tile.IsSelected() && !(m_style & (OLP_STYLE_FRAMED | OLP_STYLE_PLAIN));
}

// Paints the entries as they stand and does not arrange them. rect just has to be non-empty, and
// its position has no influence on where tiles appear.
void COLPLayoutDrawer::DrawAll(CDC* dc, const RECT& rect)
{
    if (!dc || CRect(rect).IsRectEmpty() || !m_layout || m_layout->GetTileCount() == 0)
        return;
    for (int i = 0; i < GetEntryCount(); ++i) {
        COLPLayoutDrawerTileEntry& entry = *m_entries[i];
        // DrawContentTile uses the tile's association and its first item without testing either,
        // so it relies on this check for at least one item.
        if (m_tracker && m_tracker->GetItemCount(entry.Tile->ID) > 0)
            DrawContentTile(dc, entry);
        else
            DrawEmptyTile(dc, entry);
    }
}

// Gives up to two lines joined by a newline, one for the modality and one for the teeth. A tile
// with neither gives an empty text, for which DrawCaption draws nothing.
CString COLPLayoutDrawer::EmptyTileCaption(const COLPLayoutTile& tile) const
{
    CString caption;
    if (!tile.Modality.IsEmpty()) {
        caption.Format(OSPTranslate("Modality: %s").GetString(), tile.Modality.GetString());
    }
    if (tile.AdultTeeth != 0 || tile.DeciduousTeeth != 0) {
        CString teeth;
        OSPGetTeethDescriptionFromMasks(teeth, tile.AdultTeeth, tile.DeciduousTeeth, m_teeth.species, "",
                                        m_teeth.adultFormat, m_teeth.deciduousFormat);
        CString line;
        line.Format(OSPTranslate("Teeth: %s").GetString(), teeth.GetString());
        if (!caption.IsEmpty())
            caption += "\n";
        caption += line;
    }
    return caption;
}

void COLPLayoutDrawer::DrawEmptyTile(CDC* dc, COLPLayoutDrawerTileEntry& entry)
{
    const COLPLayoutTile& tile = *entry.Tile;
    // DrawFrameControl takes a writable rectangle, so it gets a copy and the entry's own stays
    // unchanged.
    CRect face = entry.TileRect;
    DrawFrameControl(dc->GetSafeHdc(), &face, DFC_BUTTON, DFCS_BUTTONPUSH);
    if (tile.IsSelected()) {
        const CRect& r = entry.TileRect;
        OSPDrawDottedFrame(dc, r.left, r.top, r.right, r.bottom, kBlue, kWhite, 1);
        const CRect inside(r.left + 2, r.top + 2, r.right - 3, r.bottom - 3);
        if (!inside.IsRectEmpty())
            dc->FillSolidRect(&inside, kLightGrey);
    }
    DrawCaption(dc, entry, EmptyTileCaption(tile), tile.IsSelected() ? kBlue : 0);
    // The number is the tile's place in the layout and not its ID, so it changes when tiles are
    // reordered.
    DrawTileNumber(dc, entry, TileNumberText(m_layout->FindTileIndex(&tile), tile.Flags));
}

void COLPLayoutDrawer::DrawContentTile(CDC* dc, COLPLayoutDrawerTileEntry& entry)
{
    const COLPLayoutTile& tile = *entry.Tile;
    const COLPLayoutImageTrackerAssociation* association = m_tracker->GetAssociation(tile.ID);
    COLPLayoutImageTrackerItem& item = *association->GetFirstItem();
    const bool framed = (m_style & OLP_STYLE_FRAMED) != 0;
    const bool plain = (m_style & OLP_STYLE_PLAIN) != 0;
    const CRect& r = entry.TileRect;
    CRect box = r;
    // The order of the tests matters: with both styles set, the grey frame is drawn whether or not
    // the tile is selected. The box shrinks by the room kept for the frame, 4 for a selected
    // framed tile and 2 for the others, while a tile without a frame keeps its full width.
    if (framed && plain) {
        OSPDrawThickFrame(dc, r.left, r.top, r.right, r.bottom, kGrey, 0);
        box.DeflateRect(2, 2);
    } else if (framed && tile.IsSelected()) {
        OSPDrawThickFrame(dc, r.left, r.top, r.right, r.bottom, OSPHighlightColorFor(m_layout->BackgroundColour), 2);
        box.DeflateRect(4, 4);
    } else if (framed) {
        OSPDrawDottedFrame(dc, r.left, r.top, r.right, r.bottom, kSilver, kWhite, 1);
        box.DeflateRect(2, 2);
    } else if (!plain && tile.IsSelected()) {
        OSPDrawDottedFrame(dc, r.left, r.top, r.right, r.bottom, kBlue, kWhite, 1);
        box.DeflateRect(2, 2);
    }
    box.bottom = entry.ImageArea.bottom;

    // Stays false for a missing image, an icon that cannot be loaded or measured, and an unknown
    // kind. The tile then shows a question mark instead.
    bool drawn = false;
    switch (item.Kind) {
    case OLP_ITEM_IMAGE:
        if (item.Image) {
            DrawImageItem(dc, entry, item, box);
            drawn = true;
        }
        break;
    case OLP_ITEM_ICON:
        drawn = DrawIconItem(dc, entry, item);
        break;
    case OLP_ITEM_TEXT:
        DrawTextItem(dc, item, box);
        drawn = true;
        break;
    default:
        break;
    }
    if (!drawn)
        DrawTileNumber(dc, entry, "?");
    const CString badge = BadgeText(association->GetItemCount());
    if (!badge.IsEmpty())
        DrawBadge(dc, entry, badge);
    DrawCaption(dc, entry, item.Caption,
                OSPContrastColor(tile.IsSelected() ? kWhite : kSilver, m_layout->BackgroundColour));
}

void COLPLayoutDrawer::DrawImageItem(CDC* dc, COLPLayoutDrawerTileEntry& entry, const COLPLayoutImageTrackerItem& item,
                                     const CRect& box)
{
    const COIPImage& image = *item.Image;
    const double iw = image.GetWidth();
    const double ih = image.GetHeight();
    if (iw <= 0 || ih <= 0 || box.IsRectEmpty())
        return;
    // Fits the image at its own proportions and enlarges small ones too. An image of 400 by 200 in
    // a box of 100 by 80 gets min(0.25, 0.4) = 0.25 and becomes 100 by 50, starting 15 below the
    // top. The rectangle is kept, so a different box has no effect until RecomputeSubAreas empties
    // it.
    if (entry.ImageRect.IsRectEmpty()) {
        const double scale = std::min(box.Width() / iw, box.Height() / ih);
        const int w = Trunc(iw * scale);
        const int h = Trunc(ih * scale);
        const int x = box.left + (box.Width() - w) / 2;
        const int y = box.top + (box.Height() - h) / 2;
        entry.ImageRect = CRect(x, y, x + w, y + h);
    }
    // The marks shrink a copy, so the kept rectangle stays right when the selection changes.
    CRect target = entry.ImageRect;
    if (SelectionMarks(*entry.Tile)) {
        OSPDrawDottedFrame(dc, target.left, target.top, target.right, target.bottom, kBlue, kWhite, 3);
        target.DeflateRect(4, 4);
    }
    if (target.IsRectEmpty())
        return;
    const int mode = dc->SetStretchBltMode(HALFTONE);
    // Windows requires the brush origin to be set after switching to HALFTONE, or the brush can be
    // misaligned. The origin and the mode are both put back after drawing.
    const CPoint origin = dc->SetBrushOrg(0, 0);
    image.StretchDIBits(dc, target.left, target.top, target.Width(), target.Height(), 0, 0,
                        static_cast<int>(iw), static_cast<int>(ih));
    dc->SetBrushOrg(origin.x, origin.y);
    dc->SetStretchBltMode(mode);
}

bool COLPLayoutDrawer::DrawIconItem(CDC* dc, COLPLayoutDrawerTileEntry& entry, COLPLayoutImageTrackerItem& item)
{
    HICON icon = item.GetIcon();
    if (!icon)
        return false;
    ICONINFO info{};
    // GetIconInfo creates bitmaps that the caller has to delete. The size is therefore copied into
    // measured first, and both are deleted before the returns that follow.
    if (!GetIconInfo(icon, &info))
        return false;
    BITMAP measured{};
    const HBITMAP measuredBitmap = info.hbmColor ? info.hbmColor : info.hbmMask;
    const bool known = measuredBitmap && GetObject(measuredBitmap, sizeof(measured), &measured) != 0;
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (!known || measured.bmWidth <= 0 || measured.bmHeight <= 0)
        return false;
    CRect box = entry.ImageArea;
    if (SelectionMarks(*entry.Tile)) {
        OSPDrawDottedFrame(dc, box.left, box.top, box.right, box.bottom, kBlue, kWhite, 3);
        box.DeflateRect(4, 4);
    }
    // The icon is centred at its own size and not scaled to the area.
    const int x = box.left + (box.Width() - measured.bmWidth) / 2;
    const int y = box.top + (box.Height() - measured.bmHeight) / 2;
    DrawIconEx(dc->GetSafeHdc(), x, y, icon, measured.bmWidth, measured.bmHeight, 0, nullptr, DI_NORMAL);
    return true;
}

void COLPLayoutDrawer::DrawTextItem(CDC* dc, const COLPLayoutImageTrackerItem& item, CRect box)
{
    box.DeflateRect(4, 4);
    if (box.IsRectEmpty())
        return;
    dc->FillSolidRect(&box, item.FillColour);
    // This font is not kept in the entry as the caption, number and badge fonts are, so it is
    // fitted again on each drawing. The 0 sets no upper limit.
    std::unique_ptr<CFont> font = OLPFitFontToBox(dc, item.Text, box, 0);
    if (font)
        DrawCentredBlock(dc, font.get(), item.Text, box, item.TextColour);
}

void COLPLayoutDrawer::DrawCaption(CDC* dc, COLPLayoutDrawerTileEntry& entry, const CString& caption,
                                   COLORREF colour)
{
    if (caption.IsEmpty())
        return;
    CRect area = entry.TextArea;
    area.DeflateRect(2, 2);
    if (area.IsRectEmpty())
        return;
    // Fitted to the caption of the first drawing and then reused, so a changed caption needs
    // RefreshTile to be fitted again. The limit of 120 stops a short caption from filling the
    // whole area.
    if (!entry.CaptionFont)
        entry.CaptionFont = OLPFitFontToBox(dc, caption, area, 120);
    if (entry.CaptionFont)
        DrawCentredBlock(dc, entry.CaptionFont.get(), caption, area, colour);
}

void COLPLayoutDrawer::DrawTileNumber(CDC* dc, COLPLayoutDrawerTileEntry& entry, const CString& text)
{
    CRect area = entry.ImageArea;
    area.DeflateRect(2, 2);
    if (area.IsRectEmpty())
        return;
    // Fitted to a fixed sample and not to the text itself, so tiles of equal size show their
    // numbers equally large, whether they have one digit or two.
    if (!entry.NumberFont)
        entry.NumberFont = OLPFitFontToBox(dc, "99*", area, 0);
    if (entry.NumberFont)
        DrawTextIn(dc, entry.NumberFont.get(), text, area, entry.Tile->IsSelected() ? kYellow : kLightGrey,
                   kSingleLineCentred);
}

// The index counts from 0 and the shown number from 1, so index 4 gives 5, or 5* when the lowest
// flag bit is set. The cast is needed because %lu expects an unsigned long.
CString COLPLayoutDrawer::TileNumberText(int index, uint32_t flags)
{
    CString text;
    text.Format("%lu", static_cast<unsigned long>(index + 1));
    if (flags & 1)
        text += "*";
    return text;
}

// A count of one or less gives an empty text, which tells DrawContentTile to leave the badge out.
CString COLPLayoutDrawer::BadgeText(int count)
{
    CString text;
    if (count > 1)
        text.Format("%lu", static_cast<unsigned long>(count));
    return text;
}

void COLPLayoutDrawer::DrawBadge(CDC* dc, COLPLayoutDrawerTileEntry& entry, const CString& text)
{
    const CRect& badge = entry.Badge;
    if (badge.IsRectEmpty())
        return;
    dc->FillSolidRect(&badge, kBlue);
    OSPDrawThickFrame(dc, badge.left, badge.top, badge.right, badge.bottom, kNavy, 1);
    // A sample of three digits gives badges of equal size the same font for one item more or less,
    // and lets counts up to 999 fit.
    if (!entry.BadgeFont)
        entry.BadgeFont = OLPFitFontToBox(dc, "999", badge, 0);
    if (entry.BadgeFont)
        DrawTextIn(dc, entry.BadgeFont.get(), text, badge, kWhite, kSingleLineCentred);
}

// Draws a layout off screen and returns a new image that the caller has to delete, or null when
// something cannot be created. The layout and the tracker are borrowed.
COIPImage* COLPLayoutDrawer::RenderLayoutImage(COLPLayout* layout, COLPLayoutImageTracker* tracker, int width,
                                               int height, COLORREF background)
{
    if (!layout || !tracker || (width <= 0 && height <= 0))
        return nullptr;
    const CSize extent = layout->GetExtent();
    // A layout whose build made no tiles has no size to scale by.
    if (extent.cx <= 0 || extent.cy <= 0)
        return nullptr;
    const double s = std::min(std::max(height, 0) / static_cast<double>(extent.cy),
                              std::max(width, 0) / static_cast<double>(extent.cx));
    // The scaled size grows by 10 pixels each way. An extent of 200 by 100 asked for at 400 by 300
    // gets s = min(3, 2) = 2 and an image of 410 by 210, to which Layout then fits the tiles.
    const int imageWidth = Trunc(s * extent.cx) + 10;
    const int imageHeight = Trunc(s * extent.cy) + 10;
    auto* image = new (std::nothrow) COIPImage;
    if (!image)
        return nullptr;
    if (!image->Create(static_cast<DWORD>(imageWidth), static_cast<DWORD>(imageHeight), 24) ||
        !image->GetBitmapHandle()) {
        delete image;
        return nullptr;
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr)) {
        delete image;
        return nullptr;
    }
    CBitmap* bitmap = CBitmap::FromHandle(image->GetBitmapHandle());
    // SelectObject returns the bitmap that was selected before, and null means the selection
    // failed. The old bitmap is kept so that it can go back at the end.
    CBitmap* previous = bitmap ? memory.SelectObject(bitmap) : nullptr;
    if (!previous) {
        delete image;
        return nullptr;
    }
    const CRect all(0, 0, imageWidth, imageHeight);
    memory.FillSolidRect(&all, background);
    {
        // A drawer of its own brings its own entries and fonts, so another drawer showing the same
        // layout keeps its arrangement. The block ends its life, and frees them, before the bitmap
        // leaves the context.
        COLPLayoutDrawer drawer;
        drawer.SetLayout(layout);
        drawer.SetImageTracker(tracker);
        drawer.SetPlainOutput(TRUE);
        drawer.SetFramedTiles(FALSE);
        drawer.Layout(all);
        drawer.DrawAll(&memory, all);
    }
    // The image's bitmap has to leave the context before the context is destroyed and before the
    // caller uses or deletes the image.
    memory.SelectObject(previous);
    return image;
}

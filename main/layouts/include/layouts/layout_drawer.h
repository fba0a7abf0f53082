// Turns a layout and its image tracker into pixels: scales the whole layout
// uniformly into a rectangle, keeps one entry per tile with its screen
// rectangle and sub-areas (image area, text area, count badge), paints the
// tiles, answers the view's hit tests, applies moves and resizes given in
// pixels back to the tiles, and renders a whole layout into a new image.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/afx.h"
#include "utility/teeth_selection.h"

class CDC;
class CFont;
class CWnd;
class COIPImage;
class COLPLayout;
class COLPLayoutTile;
class COLPLayoutImageTracker;
class COLPLayoutImageTrackerItem;

constexpr uint64_t OLP_STYLE_FRAMED = 1;
constexpr uint64_t OLP_STYLE_PLAIN = 2;

struct COLPLayoutDrawerTileEntry {
    COLPLayoutDrawerTileEntry();
    ~COLPLayoutDrawerTileEntry();
    COLPLayoutDrawerTileEntry(const COLPLayoutDrawerTileEntry&) = delete;
    COLPLayoutDrawerTileEntry& operator=(const COLPLayoutDrawerTileEntry&) = delete;

    // After any change of the tile rectangle: the areas again, the fonts
    // and the image placement forgotten.
    void RecomputeSubAreas();
    BOOL IsPointInImageArea(CPoint point) const { return ImageArea.PtInRect(point); }
    BOOL IsPointInTextArea(CPoint point) const { return TextArea.PtInRect(point); }

    COLPLayout* Layout = nullptr;
    COLPLayoutTile* Tile = nullptr;
    CRect TileRect;
    tagOSPTeethSelection Teeth;
    CRect ImageArea;  // the upper four fifths
    CRect TextArea;   // the rest
    CRect Badge;      // lower right corner of the image area
    CRect ImageRect;  // where the tile's image was last placed; empty until drawn
    std::unique_ptr<CFont> CaptionFont;
    std::unique_ptr<CFont> NumberFont;
    std::unique_ptr<CFont> BadgeFont;
};

class COLPLayoutDrawer {
public:
    COLPLayoutDrawer();
    ~COLPLayoutDrawer();
    COLPLayoutDrawer(const COLPLayoutDrawer&) = delete;
    COLPLayoutDrawer& operator=(const COLPLayoutDrawer&) = delete;

    void SetLayout(COLPLayout* layout);
    void SetImageTracker(COLPLayoutImageTracker* tracker) { m_tracker = tracker; }
    COLPLayout* GetLayout() const { return m_layout; }
    // Also forgets the layout and the tracker.
    void RemoveAllEntries();

    // The whole teeth record (ten words): governs the teeth text of captions.
    void SetTeethSelectionFormat(const tagOSPTeethSelection& format);
    // The record's second word only (the species group).
    void SetTeethNumberingFormat(uint32_t value);
    const tagOSPTeethSelection& GetTeethFormat() const { return m_teeth; }
    void SetStyleFlags(uint64_t set, uint64_t clear) { m_style = (m_style | set) & ~clear; }
    void SetFramedTiles(BOOL on) { SetStyleFlags(on ? OLP_STYLE_FRAMED : 0, on ? 0 : OLP_STYLE_FRAMED); }
    void SetPlainOutput(BOOL on) { SetStyleFlags(on ? OLP_STYLE_PLAIN : 0, on ? 0 : OLP_STYLE_PLAIN); }
    uint64_t GetStyleFlags() const { return m_style; }

    void LayoutInClient(CWnd* window, int left, int top, int right, int bottom);
    void Layout(const RECT& rect);
    void DrawAll(CDC* dc, const RECT& rect);

    double GetScale() const { return m_scale; }
    CPoint GetOffset() const { return CPoint(m_offsetX, m_offsetY); }
    int GetEntryCount() const { return static_cast<int>(m_entries.GetSize()); }
    COLPLayoutDrawerTileEntry* GetEntryAt(int index) const;
    COLPLayoutDrawerTileEntry* FindEntry(const COLPLayoutTile* tile) const;

    CSize ScreenToLayoutDelta(int dx, int dy) const;
    CPoint ScreenToLayout(int x, int y) const;
    CRect ScreenRectToLayout(const RECT& rect) const;
    CPoint SnapToGrid(int x, int y) const;

    // The topmost tile whose screen rectangle holds the point.
    COLPLayoutTile* HitTestTile(int x, int y, COLPLayoutDrawerTileEntry** entry = nullptr) const;
    // The first entry, in order, whose image area holds the point.
    COLPLayoutDrawerTileEntry* HitTestImageArea(int x, int y) const;
    BOOL IsPointInAnyTile(int x, int y) const { return HitTestTile(x, y) != nullptr; }
    BOOL IsPointInSelectedTile(int x, int y) const;
    // 4 top-left, 5 top-right, 6 bottom-left, 7 bottom-right of a selected
    // tile within 5 pixels; -1 for none.
    int HitTestHandle(int x, int y) const;

    void MoveSelected(int dx, int dy);
    void ResizeSelected(int dx, int dy, int handle);

    void RedrawTile(CWnd* window, const COLPLayoutTile* tile) const;
    void RefreshTile(CWnd* window, const COLPLayoutTile* tile);
    void RefreshSelectedTiles(CWnd* window);

    // "5" for the tile at index 4, "5*" when it is marked (flags bit 0).
    static CString TileNumberText(int index, uint32_t flags);
    // The count on a tile's badge; empty (no badge) for fewer than two items.
    static CString BadgeText(int count);

    // A new 24-bit image of the layout, the caller's; null without a layout,
    // a tracker, a size, or any tiles.
    static COIPImage* RenderLayoutImage(COLPLayout* layout, COLPLayoutImageTracker* tracker, int width, int height,
                                        COLORREF background);

private:
    void DrawEmptyTile(CDC* dc, COLPLayoutDrawerTileEntry& entry);
    void DrawContentTile(CDC* dc, COLPLayoutDrawerTileEntry& entry);
    void DrawImageItem(CDC* dc, COLPLayoutDrawerTileEntry& entry, const COLPLayoutImageTrackerItem& item,
                       const CRect& box);
    bool DrawIconItem(CDC* dc, COLPLayoutDrawerTileEntry& entry, COLPLayoutImageTrackerItem& item);
    void DrawTextItem(CDC* dc, const COLPLayoutImageTrackerItem& item, CRect box);
    void DrawCaption(CDC* dc, COLPLayoutDrawerTileEntry& entry, const CString& caption, COLORREF colour);
    void DrawTileNumber(CDC* dc, COLPLayoutDrawerTileEntry& entry, const CString& text);
    void DrawBadge(CDC* dc, COLPLayoutDrawerTileEntry& entry, const CString& text);
    CString EmptyTileCaption(const COLPLayoutTile& tile) const;
    bool SelectionMarks(const COLPLayoutTile& tile) const;
    void DeleteEntries();

    CArray<COLPLayoutDrawerTileEntry*, COLPLayoutDrawerTileEntry*> m_entries;
    tagOSPTeethSelection m_teeth;
    COLPLayout* m_layout = nullptr;
    COLPLayoutImageTracker* m_tracker = nullptr;
    uint64_t m_style = OLP_STYLE_FRAMED;
    double m_scale = 0.0;
    int m_offsetX = 0;
    int m_offsetY = 0;
};

// A font fitted to the text in the box: 20 points measure it, the box
// narrowed by 5 pixels a side when wider than 10, the size scaled to fit and
// held to the maximum (tenths of a point, 0: none). Null when it comes to 0.
std::unique_ptr<CFont> OLPFitFontToBox(CDC* dc, const CString& text, const CRect& box, int maximum);

// COCTRLPWhitePageNotes: a read-only page of entries (paragraphs with their
// own font, colour and alignment, pictures, rules, blank space and blocks
// drawn by the owner) on a white or tiled page. A vertical scroll bar
// appears only when the entries are taller than the window, and the page
// can be dragged with the mouse.
#pragma once

#include <ctime>
#include <memory>
#include <vector>

#include "imaging/image.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_palette.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/wnd.h"

// Draws an owner's block at top, returns the height it used (top 0 while
// the pane only measures).
using OCTRLPNotesDrawCallback = int (*)(CDC* dc, int top, int width, int viewHeight, void* data, DWORD time);

// One entry. Owned pictures and data go with the entry that holds them, so
// an entry moves but is never copied: two copies would both free them.
struct COCTRLPWhitePageNotesEntry {
    enum Kind { kText = 0, kPicture = 1, kLine = 2, kSpace = 3, kOwnerDrawn = 4 };
    enum Alignment { kLeft = 0, kCentred = 1, kRight = 2 };

    COCTRLPWhitePageNotesEntry();
    ~COCTRLPWhitePageNotesEntry();
    COCTRLPWhitePageNotesEntry(COCTRLPWhitePageNotesEntry&& other) noexcept;
    COCTRLPWhitePageNotesEntry& operator=(COCTRLPWhitePageNotesEntry&& other) noexcept;
    COCTRLPWhitePageNotesEntry(const COCTRLPWhitePageNotesEntry&) = delete;
    COCTRLPWhitePageNotesEntry& operator=(const COCTRLPWhitePageNotesEntry&) = delete;

    UINT kind = kText;  // other values behave as space
    DWORD time;         // seconds since 1970 when made, for the callback
    UINT alignment = kLeft;
    LOGFONT font;  // the size in tenths of a point in the width field
    COLORREF colour = 0;
    int indent = 0;
    CString text;
    CBitmap* bitmap = nullptr;
    BOOL bitmapOwned = FALSE;
    COIPImage* image = nullptr;
    BOOL imageOwned = FALSE;
    int size = 2;  // line width; height of space and unknown kinds
    OCTRLPNotesDrawCallback drawCallback = nullptr;
    void* data = nullptr;
    BOOL dataOwned = FALSE;  // a block from malloc, freed with free

private:
    void Release();
};

class COCTRLPWhitePageNotes : public CWnd {
public:
    static constexpr UINT kDragScroll = 0xFF00;  // the pane's own scroll code: move by a distance

    COCTRLPWhitePageNotes();
    ~COCTRLPWhitePageNotes() override;

    virtual void SetBackgroundColor(COLORREF color);
    virtual void SetDragCursor(HCURSOR cursor);
    virtual void Freeze(BOOL freeze);
    virtual void Unfreeze();
    // The client rectangle less the scroll bar's width when there is one.
    virtual CRect GetViewRect();
    virtual int GetContentHeight();
    virtual void UpdateScrollRange();
    virtual void Refresh();
    virtual void Relayout();
    virtual void Paint();
    virtual void RemoveEntry(int index);
    virtual void RemoveAll();

    // Each returns the new entry's index; an index outside the list appends.
    int InsertText(int index, LPCTSTR text, UINT alignment, COLORREF colour, const LOGFONT* font, int indent);
    int InsertBitmap(int index, CBitmap* picture, UINT alignment, int indent, BOOL owned);
    int InsertLine(int index, int width, COLORREF colour, int indent);
    int InsertSpace(int index, int height);
    // Any entry the owner prepared (images, owner-drawn blocks).
    int InsertEntry(int index, COCTRLPWhitePageNotesEntry&& entry);

    int GetEntryCount() const { return static_cast<int>(entries.size()); }
    const COCTRLPWhitePageNotesEntry& GetEntry(int index) const { return entries[static_cast<size_t>(index)]; }
    int GetScrollPosition() const;
    CScrollBar* GetScrollBar() const { return scrollBar.get(); }

    std::vector<COCTRLPWhitePageNotesEntry> entries;
    std::unique_ptr<CPalette> palette;
    COLORREF pageColor = 0xFFFFFF;
    BOOL dragging = FALSE;
    CPoint lastMousePoint{0, 0};
    HCURSOR dragCursor = nullptr;
    std::unique_ptr<CScrollBar> scrollBar;
    BOOL frozen = FALSE;
    BOOL laidOut = FALSE;
    CBitmap* pageBitmap = nullptr;  // not owned; tiled instead of the page colour

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    int Insert(int index, COCTRLPWhitePageNotesEntry&& entry);
    void Scroll(UINT code, int position);
    void PaintTo(CDC* target);
    int DrawEntry(CDC* dc, const COCTRLPWhitePageNotesEntry& entry, int y, int width, int viewHeight, bool draw);
};

// The logical palette of the pane on displays of 8 bits or fewer: the 256
// entries of the table in red, green, blue order (version 0x300).
std::unique_ptr<CPalette> OCTRLPCreateNotesPalette(const RGBQUAD entries[256]);

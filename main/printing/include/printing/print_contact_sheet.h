// COPPPrintContactSheet: every image of a selection on one page, a grid of
// captioned thumbnails under the shared page frame's title, comment and
// rows and above its footer. Captions too wide for a cell shrink their font
// down to 3 pt and are then cut at the cell's edges.
#pragma once

#include <cstdint>

#include "printing/print_page_frame.h"
#include "utility/tile_layout.h"

class COIPImage;

using COPPPrintContactSheetTaggedText = COPPPrintTaggedText;

struct COPPPrintContactSheetImageEntry {
    COPPPrintContactSheetImageEntry() = default;
    ~COPPPrintContactSheetImageEntry();
    COPPPrintContactSheetImageEntry(const COPPPrintContactSheetImageEntry&) = delete;
    COPPPrintContactSheetImageEntry& operator=(const COPPPrintContactSheetImageEntry&) = delete;

    COIPImage* image = nullptr;
    CString caption;
    BOOL ownsImage = FALSE;  // the entry deletes the image
};

class COPPPrintContactSheet : public COPPPrintPageFrame {
public:
    static constexpr int kFontCount = 7;
    static constexpr int kCaptionFont = 6;

    COPPPrintContactSheet();
    ~COPPPrintContactSheet();

    void AddTaggedText(const char* label, const char* value) { AddRow(m_rows, label, value); }
    // An image not owned must outlive the printing.
    COPPPrintContactSheetImageEntry* AddImage(COIPImage* image, const char* caption, BOOL ownsImage);

    INT_PTR GetImageCount() const { return m_entries.GetSize(); }
    // The grid of the last print (device units).
    const COSPGridLayout& GetGrid() const { return m_grid; }

    // One page, however many images. FALSE with the translated reason in
    // OSPLastError; nothing is sent to the printer then.
    BOOL Print(CDC* dc, const char* documentName);
    void Reset();

private:
    void ShrinkCaptionFont(CDC* dc);
    void DrawCell(CDC* dc, COPPPrintContactSheetImageEntry& entry, const CRect& cell);

    CArray<COPPPrintContactSheetImageEntry*, COPPPrintContactSheetImageEntry*> m_entries;
    COLORREF m_cellFrame = RGB(128, 128, 128);
    BOOL m_shrinkCaption = TRUE;
    uint32_t m_imageAreaPercent = 85;
    COSPGridLayout m_grid;
};

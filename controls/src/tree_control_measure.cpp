// Measuring and layout of the tree's rows. Rows are measured only when
// marked; rows under columns wait for their text widths until painted, hit
// or fitted (see MeasureHeight).
#include <algorithm>

#include "controls/tool_tip.h"
#include "controls/tree_control.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"

namespace {
constexpr int kBoxSize = 11;    // check boxes and expand buttons
constexpr int kGlyphSize = 10;  // sort glyphs

// The integer division leaves an odd spare pixel below the box: 11 high in a row of 20 gives top 4
// and bottom 15, with 5 left under it. A box higher than the row gets a top of zero or less, so
// the row's height has to be settled before anything is placed.
CRect CentredIn(int left, int width, int height, int rowHeight)
{
    const int top = (rowHeight - height) / 2;
    return CRect(left, top, left + width, top + height);
}
}  // namespace

// Made on first use and then kept, so text can be measured outside painting and before a window
// exists. Whoever selects a font into it must put the previous one back, because GDI does not
// allow a font to be deleted while a DC still holds it, and CreateTreeFont deletes treeFont.
CDC& COCTRLPTreeCtrl::MeasuringDC()
{
    if (!measuringDC) {
        measuringDC = std::make_unique<CDC>();
        measuringDC->CreateCompatibleDC(nullptr);
    }
    return *measuringDC;
}

void COCTRLPTreeCtrl::CreateTreeFont(const LOGFONT& font)
{
    // The old handle has to go first, since CreateFontIndirect attaches a new one to the same
    // object.
    treeFont.DeleteObject();
    treeFont.CreateFontIndirect(&font);
    CDC& dc = MeasuringDC();
    CFont* previous = dc.SelectObject(&treeFont);
    // The height of an extent belongs to the font and not to the characters, so one letter gives
    // the line height for all rows without a font of their own.
    textHeight = dc.GetTextExtent("X").cy;
    dc.SelectObject(previous);
}

void COCTRLPTreeCtrl::ResetStyles(BOOL remeasure)
{
    // This test has to come before styles is cleared, or the tool tip would outlive the style that
    // asked for it.
    if (styles & OCTRLP_TVS_TOOLTIPS)
        DestroyToolTip();
    styles = 0;
    backgroundColor = 0xFFFFFF;
    alternateColor = 0xFFF5F5;
    headerColor = GetSysColor(COLOR_BTNFACE);
    lineColor = GetSysColor(COLOR_BTNSHADOW);
    gridColor = GetSysColor(COLOR_BTNSHADOW);
    hotColor = 0xA2D7FB;
    indent = 17;
    gap = 3;
    // Without a window, a font that was already created is kept; the default is made only when
    // there is none. With a window the font goes back to the default each time.
    if (GetSafeHwnd() || treeFont.GetSafeHandle() == nullptr) {
        LOGFONT font{};
        // A negative height asks for the character height, without the internal leading; a
        // positive one would mean the whole cell.
        font.lfHeight = -11;
        CreateTreeFont(font);
    }
    if (remeasure) {
        MarkAllDirty();
        RecalcLayout();
        Redraw(FALSE);
    }
}

BOOL COCTRLPTreeCtrl::SetFont(const LOGFONT* font)
{
    if (font == nullptr)
        return FALSE;
    CreateTreeFont(*font);
    // The tool tip was given treeFont's earlier handle, which CreateTreeFont has just deleted, so
    // both of its fonts are set again.
    if (toolTip) {
        toolTip->SetTextFont(&treeFont);
        toolTip->SetTitleFont(&treeFont);
    }
    MarkAllDirty();
    RecalcLayout();
    Redraw(FALSE);
    return TRUE;
}

// Only marks; the measuring follows in the next layout, or later still for rows under columns. It
// follows the plain nextDisplay links, not NextShown as the layout does. The cells need their own
// flags as well, because the measuring loops skip a cell whose flag is clear even when the row is
// marked.
void COCTRLPTreeCtrl::MarkAllDirty()
{
    for (COCTRLPTreeItem* row = root.nextDisplay; row != nullptr; row = row->nextDisplay) {
        row->dirty = COCTRLPTreeItem::kDirtyRow | COCTRLPTreeItem::kDirtyCells;
        for (COCTRLPTreeSubItem* cell = row->firstCell; cell != nullptr; cell = cell->next)
            cell->dirty = TRUE;
    }
}

// Gives the x where a row's content starts. With an indent of 17, a row at level 2 starts at 34,
// or at 51 when lines are drawn at the root. A cell row at level 0 gets no extra step and stays at
// the left edge, and a negative level counts as 0.
int COCTRLPTreeCtrl::GetContentOffset(const COCTRLPTreeItem* item) const
{
    int steps = item->level;
    if ((styles & OCTRLP_TVS_LINESATROOT) && !(item->level == 0 && item->IsCellRow()))
        ++steps;
    return std::max(steps, 0) * indent;
}

// A row under columns is as wide as its columns, whatever its own text needs: a first column of
// 120 with shown cells of 80 and 60 and a hidden one of 50 gives 260. A row without columns needs
// its own text width, so it is measured here if still marked.
int COCTRLPTreeCtrl::GetRowWidth(COCTRLPTreeItem* item)
{
    COCTRLPTreeItem* governing = GoverningCellRow(item);
    if (governing == nullptr) {
        MeasureItem(item);
        return item->width;
    }
    // The governing row may be the header's, measured by the header tree.
    if (governing->dirty)
        (partner && governing == partner->root.firstChild ? partner : this)->MeasureItem(governing);
    int width = governing->firstColumnWidth;
    for (COCTRLPTreeSubItem* cell = governing->firstCell; cell != nullptr; cell = cell->next)
        if (cell->state & OCTRLP_TREE_CELL_SHOWN)
            width += cell->width;
    return width;
}

// Does the full measuring, texts included, and is the place where a row's mark is cleared. A row
// that only went through MeasureHeight is still marked and gets its widths and rectangles here.
void COCTRLPTreeCtrl::MeasureItem(COCTRLPTreeItem* item)
{
    if (item == nullptr || item == &root || item->dirty == 0)
        return;
    CDC& dc = MeasuringDC();
    CFont* previous = dc.SelectObject(item->font ? CFont::FromHandle(item->font) : &treeFont);
    if (item->IsCellRow())
        MeasureCellRow(item, dc);
    else
        MeasureRow(item, dc);
    dc.SelectObject(previous);
    // Cleared last, because MeasureRow and MeasureCellRow read the bits to decide whether the row
    // part has to be redone.
    item->dirty = 0;
}

void COCTRLPTreeCtrl::MeasureRow(COCTRLPTreeItem* item, CDC& dc)
{
    if (item->dirty & COCTRLPTreeItem::kDirtyRow) {
        const int offset = GetContentOffset(item);
        int height = item->font ? item->lineHeight : textHeight;
        int width = offset;
        const bool check = (styles & OCTRLP_TVS_CHECKBOXES) != 0;
        const bool image = item->HasImage();
        const CSize imageCell = item->imageList ? item->imageSize : imageSize;
        // The prefix is all that stands between the offset and the label. With a check box, an
        // image 16 wide and a gap of 3 it is 4 + 11 + 4 + 3 + 16 = 38; with neither it is 4.
        // PlaceRow steps through the same distances, so a change here must be made there too, or
        // the label no longer fits the width.
        int prefix = 4, prefixHeight = 0;
        if (check) {
            prefix += kBoxSize;
            prefixHeight = kBoxSize;
        }
        if (check || image)
            prefix += 4;
        if (check && image)
            prefix += gap;
        if (image) {
            prefix += imageCell.cx;
            prefixHeight = std::max(prefixHeight, static_cast<int>(imageCell.cy));
        }
        item->prefixWidth = prefix;
        width += prefix;
        height = std::max(height, prefixHeight);
        const CSize label = dc.GetTextExtent(item->text);
        width += label.cx;
        // Only the size counts at this point; PlaceRow reads the width and height and moves the
        // rectangle to its position.
        item->labelRect = CRect(0, 0, label.cx, label.cy);
        height += 6;
        width += 8;
        item->width = width;
        item->rowHeight = height;
    }
    for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr; cell = cell->next) {
        if (!cell->dirty)
            continue;
        const CSize size = dc.GetTextExtent(cell->text);
        // PlaceRow puts the text 4 from the column's left edge, which leaves 8 of these 12 on the
        // right.
        cell->width = size.cx + 12;
        cell->textRect = CRect(0, 0, size.cx, size.cy);
        cell->dirty = FALSE;
    }
    PlaceRow(item);
}

void COCTRLPTreeCtrl::MeasureCellRow(COCTRLPTreeItem* item, CDC& dc)
{
    const bool sortable = item->IsSortable();
    if (item->dirty & COCTRLPTreeItem::kDirtyRow) {
        const int offset = GetContentOffset(item);
        int height = item->font ? item->lineHeight : textHeight;
        const CSize label = dc.GetTextExtent(item->text);
        // A sortable row keeps room for the glyph after the label: offset 0, a label of 50 and a
        // gap of 3 give 50 + 4 + 13 + 8 = 75.
        int width = offset + label.cx + 4 + (sortable ? gap + kGlyphSize : 0) + 8;
        if (sortable)
            height = std::max(height, kGlyphSize);
        height += 6;
        item->labelRect = CRect(0, 0, label.cx, label.cy);
        item->width = width;
        // Measuring the row part replaces whatever width the first column had with the natural
        // one; the loop below does the same for each marked cell.
        item->firstColumnWidth = width;
        item->rowHeight = height;
        item->prefixWidth = 4;
    }
    for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr; cell = cell->next) {
        if (!cell->dirty)
            continue;
        const CSize size = dc.GetTextExtent(cell->text);
        // The room for the glyph is added to each cell of a sortable row, sorted by or not, so
        // moving the sort mark does not change a column's width.
        cell->width = size.cx + 12 + (sortable ? gap + kGlyphSize : 0);
        cell->textRect = CRect(0, 0, size.cx, size.cy);
        cell->dirty = FALSE;
    }
    PlaceRow(item);
}

// Turns the measured sizes into positions. Vertical positions count from the row's top. The label,
// button, check box and image count from the content's left edge, but a cell's rectangles count
// from the left of its own column, so they stay valid when columns are resized and users must add
// the column's left.
void COCTRLPTreeCtrl::PlaceRow(COCTRLPTreeItem* item)
{
    // The row is as high as its tallest part; everything is centred in it.
    int height = item->rowHeight;
    // Cells of hidden columns count too: a text 20 high makes the row at least 26.
    for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr; cell = cell->next)
        height = std::max(height, cell->textRect.Height() + 6);
    item->rowHeight = height;
    item->rowRect = CRect(0, 0, item->width, height);
    const int offset = GetContentOffset(item);
    if (item->IsCellRow()) {
        item->labelRect = CentredIn(offset + 4, item->labelRect.Width(), item->labelRect.Height(), height);
        item->buttonRect = item->IsSortable()
                               ? CentredIn(item->labelRect.right + gap, kGlyphSize, kGlyphSize, height)
                               : CRect();
        for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr; cell = cell->next) {
            cell->textRect = CentredIn(4, cell->textRect.Width(), cell->textRect.Height(), height);
            cell->sortRect = CentredIn(cell->textRect.right + gap, kGlyphSize, kGlyphSize, height);
        }
        return;
    }
    int x = offset;
    // The button is centred in the indent step left of the content: with offset 17 and indent 17
    // it spans 3 to 14. At offset 0 it falls left of the content's edge.
    item->buttonRect = (styles & OCTRLP_TVS_HASBUTTONS)
                           ? CentredIn(x - indent + (indent - kBoxSize) / 2, kBoxSize, kBoxSize, height)
                           : CRect();
    x += 4;
    const bool check = (styles & OCTRLP_TVS_CHECKBOXES) != 0;
    item->checkRect = CRect();
    item->imageRect = CRect();
    if (check) {
        item->checkRect = CentredIn(x, kBoxSize, kBoxSize, height);
        x = item->checkRect.right;
    }
    if (item->HasImage()) {
        const CSize cell = item->imageList ? item->imageSize : imageSize;
        item->imageRect = CentredIn(x + (check ? gap : 0), cell.cx, cell.cy, height);
        x = item->imageRect.right;
    }
    if (check || item->HasImage())
        x += 4;
    item->labelRect = CentredIn(x, item->labelRect.Width(), item->labelRect.Height(), height);
    for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr; cell = cell->next)
        cell->textRect = CentredIn(4, cell->textRect.Width(), cell->textRect.Height(), height);
}

// The height found here must equal what MeasureRow would give, since ComputeExtents adds it up
// before the text is measured; a later difference would shift all rows below.
void COCTRLPTreeCtrl::MeasureHeight(COCTRLPTreeItem* item)
{
    if (item->dirty == 0)
        return;
    if (item->IsCellRow() || GoverningCellRow(item) == nullptr) {
        MeasureItem(item);
        return;
    }
    // A row under columns takes its width from its column-cell row, and a
    // single line of any text in a font is as high as that font's line, so
    // its height needs no text measured: the widths wait until the row is
    // painted, hit or fitted. This keeps a fill of tens of thousands of rows
    // from measuring every text.
    int height = item->font ? item->lineHeight : textHeight;
    if (styles & OCTRLP_TVS_CHECKBOXES)
        height = std::max(height, kBoxSize);
    if (item->HasImage())
        height = std::max(height, static_cast<int>((item->imageList ? item->imageSize : imageSize).cy));
    // The mark stays set on purpose of the later MeasureItem call; until then the row's width and
    // rectangles must not be relied on. A line of 13 with an image 16 high gives 22.
    item->rowHeight = height + 6;
}

void COCTRLPTreeCtrl::ComputeExtents()
{
    contentRect.SetRectEmpty();
    widestCellRow = 0;
    int row = 0;
    // Only shown rows are visited, so displayRow numbers them from 0 without holes, and rows that
    // are not shown keep their earlier number.
    for (COCTRLPTreeItem* item = root.nextDisplay; item != nullptr; item = NextShown(item)) {
        MeasureHeight(item);
        contentRect.bottom += item->rowHeight;
        const int width = GetRowWidth(item);
        contentRect.right = std::max(contentRect.right, static_cast<LONG>(width));
        if (item->IsCellRow())
            widestCellRow = std::max(widestCellRow, width);
        item->displayRow = row++;
    }
    // The content is at least as wide as the header in the partner tree: with no rows and a header
    // of 300, the width is 300 and not 0.
    if (partner != nullptr) {
        COCTRLPTreeItem* header = partner->root.firstChild;
        if (header && header->IsCellRow()) {
            const int headerWidth = partner->GetRowWidth(header);
            if (headerWidth > 0)
                contentRect.right = std::max({static_cast<int>(contentRect.right), headerWidth, widestCellRow});
        }
    }
}

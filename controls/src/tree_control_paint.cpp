// Painting of the tree through one off-screen bitmap. Row rectangles are
// kept relative to their row; painting places each row at its
// scroll-shifted position and draws only the rows the client area shows.
#include <algorithm>

#include "controls/offscreen_dc.h"
#include "controls/tree_control.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/image_list.h"

namespace {
constexpr COLORREF kMarkColor = 0x0000FF;   // check marks and expand arrows
constexpr COLORREF kSortArrowColor = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;

void Line(CDC& dc, int x1, int y1, int x2, int y2)
{
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// A small chevron of single pixels pointing right (0), down (1) or up (2).
void DrawChevron(CDC& dc, const CRect& box, int direction, COLORREF color)
{
    const int cx = box.left + box.Width() / 2;
    const int cy = box.top + box.Height() / 2;
    for (int i = -2; i <= 2; ++i) {
        const int arm = 2 - (i < 0 ? -i : i);
        for (int thick = 0; thick < 2; ++thick) {
            switch (direction) {
            case 0: dc.SetPixel(cx - 1 + arm + thick, cy + i, color); break;
            case 1: dc.SetPixel(cx + i, cy - 1 + arm + thick, color); break;
            default: dc.SetPixel(cx + i, cy + 1 - arm - thick, color); break;
            }
        }
    }
}

void DrawSortGlyph(CDC& dc, const CRect& glyph, COLORREF fill, bool ascending)
{
    dc.FillSolidRect(glyph, fill);
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen white(PS_SOLID, 1, kWhite);
    CPen* old = dc.SelectObject(&shadow);
    Line(dc, glyph.left, glyph.bottom - 1, glyph.left, glyph.top);
    dc.LineTo(glyph.right, glyph.top);
    dc.SelectObject(&white);
    Line(dc, glyph.right - 1, glyph.top + 1, glyph.right - 1, glyph.bottom - 1);
    dc.LineTo(glyph.left, glyph.bottom - 1);
    dc.SelectObject(old);
    DrawChevron(dc, glyph, ascending ? 2 : 1, kSortArrowColor);
}
}  // namespace

// ---------------------------------------------------------------- painting

BOOL COCTRLPTreeCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

COLORREF COCTRLPTreeCtrl::PartColor(const COCTRLPTreeItem* item, bool selected) const
{
    if (!IsWindowEnabled())
        return GetSysColor(COLOR_BTNFACE);
    if (selected)
        return GetSysColor(COLOR_HIGHLIGHT);
    if (item->state & OCTRLP_TREE_STATE_HOT)
        return hotColor;
    if ((styles & OCTRLP_TVS_ALTERNATEROWS) && item->displayRow % 2 == 0)
        return alternateColor;
    return backgroundColor;
}

void COCTRLPTreeCtrl::OnPaint()
{
    CPaintDC paint(this);
    if (updateCount > 0)
        return;
    EnsureLayout();
    CRect client;
    GetClientRect(client);
    COCTRLPOffscreenDC offscreen(&paint, client);
    if (!offscreen.IsReady())
        return;
    CDC& memory = *offscreen.Memory();
    memory.FillSolidRect(client, IsWindowEnabled() ? backgroundColor : GetSysColor(COLOR_BTNFACE));
    int y = -scrollY;
    bool first = true;
    for (COCTRLPTreeItem* item = root.nextDisplay; item != nullptr && y < client.bottom; item = NextShown(item)) {
        if (y + item->rowHeight > 0) {
            MeasureItem(item);
            const int saved = memory.SaveDC();
            if (item->IsCellRow())
                PaintCellRow(memory, item, -scrollX, y, client);
            else
                PaintRow(memory, item, -scrollX, y, client, first);
            memory.RestoreDC(saved);
        }
        first = false;
        y += item->rowHeight;
    }
}

void COCTRLPTreeCtrl::PaintTreeLines(CDC& dc, COCTRLPTreeItem* item, int x, int y, bool firstShown)
{
    const int height = item->rowHeight;
    const int offset = GetContentOffset(item);
    if (styles & OCTRLP_TVS_HASLINES) {
        CPen pen(PS_SOLID, 1, lineColor);
        CPen* old = dc.SelectObject(&pen);
        for (COCTRLPTreeItem* up = item->parent; up != nullptr && up != &root; up = up->parent) {
            const int upOffset = GetContentOffset(up);
            if (up->nextSibling != nullptr && upOffset >= indent) {
                const int middle = x + upOffset - indent + indent / 2;
                Line(dc, middle, y, middle, y + height);
            }
        }
        if (offset >= indent) {
            const int middle = x + offset - indent + indent / 2;
            const int centre = y + height / 2;
            Line(dc, middle, centre, x + offset, centre);
            if (!firstShown)
                Line(dc, middle, centre, middle, y - 1);
            if (item->nextSibling != nullptr)
                Line(dc, middle, centre, middle, y + height);
        }
        dc.SelectObject(old);
    }
    if ((styles & OCTRLP_TVS_HASBUTTONS) && item->firstChild != nullptr && !item->IsCellRow() && offset >= indent) {
        CRect button = item->buttonRect;
        button.OffsetRect(x, y);
        CPen outline(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        CBrush white;
        white.CreateSolidBrush(kWhite);
        CPen* oldPen = dc.SelectObject(&outline);
        CBrush* oldBrush = dc.SelectObject(&white);
        dc.Ellipse(button);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        DrawChevron(dc, button, item->IsExpanded() ? 1 : 0, kMarkColor);
    }
}

void COCTRLPTreeCtrl::PaintRow(CDC& dc, COCTRLPTreeItem* item, int x, int y, const CRect& client, bool firstShown)
{
    const bool enabled = IsWindowEnabled() != FALSE;
    const int height = item->rowHeight;
    const int offset = GetContentOffset(item);
    COCTRLPTreeItem* governing = GoverningCellRow(item);
    const int rowWidth = GetRowWidth(item);
    const int firstEnd = governing ? governing->firstColumnWidth : item->width;
    const bool selected = item->IsSelected();
    const bool fullRow = (styles & OCTRLP_TVS_FULLROWSELECT) != 0;
    const COLORREF plain = PartColor(item, false);
    const COLORREF marked = PartColor(item, selected);

    // Backgrounds.
    const int labelStart = offset + item->prefixWidth - 4;
    dc.FillSolidRect(CRect(x, y, x + labelStart, y + height), plain);
    dc.FillSolidRect(CRect(x + labelStart, y, x + firstEnd, y + height), marked);
    if (governing)
        dc.FillSolidRect(CRect(x + firstEnd, y, x + rowWidth, y + height), fullRow ? marked : plain);
    if (x + rowWidth < client.right)
        dc.FillSolidRect(CRect(x + rowWidth, y, client.right, y + height),
                         (selected && fullRow && !governing) ? marked : plain);

    COLORREF textColor = !enabled ? GetSysColor(COLOR_GRAYTEXT)
                         : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                    : item->textColor;
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(item->font ? CFont::FromHandle(item->font) : &treeFont);

    // Column 0.
    int saved = dc.SaveDC();
    dc.IntersectClipRect(x, y, x + firstEnd, y + height);
    if (styles & OCTRLP_TVS_CHECKBOXES) {
        CRect box = item->checkRect;
        box.OffsetRect(x, y);
        box.DeflateRect(1, 1);
        dc.FillSolidRect(box, kWhite);
        CBrush frame;
        frame.CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
        dc.FrameRect(box, &frame);
        if (item->state & OCTRLP_TREE_STATE_CHECKED) {
            const int l = box.left + 2, t = box.top + 3;
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 2; ++k)
                    dc.SetPixel(l + i, t + 2 + i + k, kMarkColor);
            for (int i = 0; i < 4; ++i)
                for (int k = 0; k < 2; ++k)
                    dc.SetPixel(l + 3 + i, t + 3 - i + k, kMarkColor);
        }
    }
    if (item->HasImage()) {
        COSPImageList* list = item->imageList ? item->imageList : imageList;
        const int index = selected                                          ? item->selectedImage
                          : (item->IsExpanded() && item->expandedImage >= 0) ? item->expandedImage
                                                                             : item->image;
        if (list)
            list->Draw(&dc, index, CPoint(x + item->imageRect.left, y + item->imageRect.top));
    }
    CRect label = item->labelRect;
    if (governing)
        label.right = std::max(label.left, firstEnd);
    label.OffsetRect(x, y);
    dc.SetTextColor(textColor);
    dc.DrawText(item->text, label, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOCLIP);
    dc.RestoreDC(saved);

    const bool gridLines = (styles & OCTRLP_TVS_GRIDLINES) && item->level >= 1;
    const bool firstChild = item->parent->firstChild == item ||
                            (item->previousSibling && item->previousSibling->IsCellRow() &&
                             item->previousSibling == item->parent->firstChild);
    const bool bottomLine = item->nextSibling == nullptr && (!item->IsExpanded() || item->firstChild == nullptr);
    CPen linePen(PS_SOLID, 1, lineColor);
    CPen gridPen(PS_SOLID, 1, gridColor);
    if (governing) {
        if (styles & OCTRLP_TVS_COLUMNLINES) {
            CPen* old = dc.SelectObject(&linePen);
            Line(dc, x + firstEnd - 1, y, x + firstEnd - 1, y + height);
            dc.SelectObject(old);
        }
        int left = firstEnd;
        for (COCTRLPTreeSubItem* column = governing->firstCell; column != nullptr; column = column->next) {
            if (!(column->state & OCTRLP_TREE_CELL_SHOWN))
                continue;
            const int right = left + column->width;
            if (x + left < client.right && x + right > 0) {
                saved = dc.SaveDC();
                dc.IntersectClipRect(x + left, y, x + right, y + height);
                COCTRLPTreeSubItem* cell = item->FindCell(column->column);
                if (cell != nullptr) {
                    const bool cellSelected = fullRow && (cell->state & OCTRLP_TREE_STATE_SELECTED);
                    dc.SetTextColor(!enabled      ? GetSysColor(COLOR_GRAYTEXT)
                                    : cellSelected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                   : cell->textColor);
                    CRect text = cell->textRect;
                    text.OffsetRect(x + left, y);
                    text.right = x + right;
                    dc.DrawText(cell->text, text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOCLIP);
                }
                if (styles & OCTRLP_TVS_COLUMNLINES) {
                    CPen* old = dc.SelectObject(&linePen);
                    Line(dc, x + right - 1, y, x + right - 1, y + height);
                    dc.SelectObject(old);
                }
                if (gridLines) {
                    CPen* old = dc.SelectObject(&gridPen);
                    if (firstChild)
                        Line(dc, x + left, y, x + right, y);
                    if (bottomLine)
                        Line(dc, x + left, y + height - 1, x + right, y + height - 1);
                    if (column->next == nullptr)
                        Line(dc, x + right - 1, y, x + right - 1, y + height);
                    dc.SelectObject(old);
                }
                dc.RestoreDC(saved);
            }
            left = right;
        }
    }

    if (item->level > 0 || (styles & OCTRLP_TVS_LINESATROOT))
        PaintTreeLines(dc, item, x, y, firstShown);

    if (gridLines && governing) {
        CPen* old = dc.SelectObject(&gridPen);
        for (int step = indent; step <= offset; step += indent)
            Line(dc, x + step - 1, y, x + step - 1, y + height);
        if (firstChild)
            Line(dc, x + offset, y, x + firstEnd, y);
        if (bottomLine) {
            int from = offset;
            for (COCTRLPTreeItem* up = item->parent; up != nullptr && up != &root && up->nextSibling == nullptr;
                 up = up->parent)
                from -= indent;
            Line(dc, x + std::max(from, 0), y + height - 1, x + firstEnd, y + height - 1);
        }
        if (governing->firstCell == nullptr)
            Line(dc, x + firstEnd - 1, y, x + firstEnd - 1, y + height);
        dc.SelectObject(old);
    }
}

void COCTRLPTreeCtrl::PaintCellRow(CDC& dc, COCTRLPTreeItem* item, int x, int y, const CRect& client)
{
    const bool enabled = IsWindowEnabled() != FALSE;
    const int height = item->rowHeight;
    const int offset = GetContentOffset(item);
    const int rowWidth = GetRowWidth(item);
    const bool topLevel = item->level == 0;
    const COLORREF header = enabled ? headerColor : GetSysColor(COLOR_BTNFACE);
    const COLORREF plain = PartColor(item, false);
    const int headerEnd = topLevel ? static_cast<int>(client.right) - x : rowWidth;
    dc.FillSolidRect(CRect(x, y, x + offset, y + height), plain);
    dc.FillSolidRect(CRect(x + offset, y, x + headerEnd, y + height), header);
    if (!topLevel && x + rowWidth < client.right)
        dc.FillSolidRect(CRect(x + rowWidth, y, client.right, y + height), plain);

    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(item->font ? CFont::FromHandle(item->font) : &treeFont);
    dc.SetTextColor(enabled ? item->textColor : GetSysColor(COLOR_GRAYTEXT));
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen white(PS_SOLID, 1, kWhite);
    const bool sortable = item->IsSortable();
    const bool ascending = item->sortDirection == OCTRLP_TREE_SORT_ASCENDING;

    int saved = dc.SaveDC();
    dc.IntersectClipRect(x, y, x + item->firstColumnWidth, y + height);
    CRect label = item->labelRect;
    label.right = std::max(label.left, static_cast<LONG>(item->firstColumnWidth));
    label.OffsetRect(x, y);
    dc.DrawText(item->text, label, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOCLIP);
    if (sortable && item->sortMarked && item->sortDirection != OCTRLP_TREE_SORT_NONE) {
        CRect glyph = item->buttonRect;
        glyph.OffsetRect(x, y);
        DrawSortGlyph(dc, glyph, header, ascending);
    }
    CPen* oldPen = dc.SelectObject(&shadow);
    Line(dc, x + item->firstColumnWidth - 1, y + 3, x + item->firstColumnWidth - 1, y + height - 3);
    dc.SelectObject(oldPen);
    dc.RestoreDC(saved);

    int left = item->firstColumnWidth;
    COCTRLPTreeSubItem* lastShown = nullptr;
    for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr; cell = cell->next)
        if (cell->state & OCTRLP_TREE_CELL_SHOWN)
            lastShown = cell;
    for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr; cell = cell->next) {
        if (!(cell->state & OCTRLP_TREE_CELL_SHOWN))
            continue;
        const int right = left + cell->width;
        saved = dc.SaveDC();
        dc.IntersectClipRect(x + left, y, x + right, y + height);
        dc.SetTextColor(enabled ? cell->textColor : GetSysColor(COLOR_GRAYTEXT));
        CRect text = cell->textRect;
        text.OffsetRect(x + left, y);
        text.right = x + right;
        dc.DrawText(cell->text, text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOCLIP);
        if (sortable && (cell->state & OCTRLP_TREE_CELL_SORTMARK) && item->sortDirection != OCTRLP_TREE_SORT_NONE) {
            CRect glyph = cell->sortRect;
            glyph.OffsetRect(x + left, y);
            DrawSortGlyph(dc, glyph, header, ascending);
        }
        oldPen = dc.SelectObject(&white);
        Line(dc, x + left, y + 3, x + left, y + height - 3);
        dc.SelectObject(&shadow);
        if (cell == lastShown)
            Line(dc, x + right - 1, y, x + right - 1, y + height);
        else
            Line(dc, x + right - 1, y + 3, x + right - 1, y + height - 3);
        dc.SelectObject(oldPen);
        dc.RestoreDC(saved);
        left = right;
    }

    if (styles & OCTRLP_TVS_HASLINES) {
        CPen pen(PS_SOLID, 1, lineColor);
        oldPen = dc.SelectObject(&pen);
        for (COCTRLPTreeItem* up = item->parent; up != nullptr && up != &root; up = up->parent) {
            const int upOffset = GetContentOffset(up);
            if (up->nextSibling != nullptr && upOffset >= indent)
                Line(dc, x + upOffset - indent + indent / 2, y, x + upOffset - indent + indent / 2, y + height);
        }
        if (offset >= indent)
            Line(dc, x + offset - indent + indent / 2, y, x + offset - indent + indent / 2, y + height);
        dc.SelectObject(oldPen);
    }

    CPen grid(PS_SOLID, 1, gridColor);
    oldPen = dc.SelectObject(&grid);
    Line(dc, x + offset, y + height - 1, topLevel ? client.right : x + rowWidth, y + height - 1);
    if (!topLevel) {
        Line(dc, x + offset, y, x + rowWidth, y);
        Line(dc, x + offset, y, x + offset, y + height);
        if (styles & OCTRLP_TVS_GRIDLINES)
            for (int step = indent; step < offset; step += indent)
                Line(dc, x + step - 1, y, x + step - 1, y + height);
    }
    dc.SelectObject(oldPen);
}

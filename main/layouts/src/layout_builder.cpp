/*
 * Collects cells that carry teeth masks and turns them into positioned layout tiles. Cells go into
 * four lists, 0 for upper teeth, 1 for both arches, 2 for lower teeth and 3 for the whole mouth
 * and the rest, which become rows stacked in that order. AddCell gives a cell a rough column, and
 * Build then sorts, sizes, compacts, separates and centres the rectangles in place before it
 * writes the tiles. The order of these passes matters, because each works on the rectangles the
 * one before it left. A single cell with several images can take a plain grid instead.
 */
#include "layouts/layout_builder.h"

#include <algorithm>
#include <new>
#include <vector>

#include "controls/teeth_selection_functions.h"
#include "layouts/layout.h"

namespace {

constexpr UINT kHuman = 0;

// Half-open on the right: a cell from 2 to 4 covers columns 2 and 3, so two cells that touch do
// not share a column.
bool Covers(const COLPLayoutBuilderCell& cell, int x) { return cell.Rect.left <= x && x < cell.Rect.right; }

bool ColumnFree(const COLPLayoutBuilderCellList& list, int x)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (Covers(*list.GetAt(i), x))
            return false;
    return true;
}

// Every cell at or right of the column moves one column left.
void RemoveColumn(COLPLayoutBuilderCellList& list, int x)
{
    // A cell that starts left of x stays where it is, so removing a covered column could push a
    // later cell into it. The callers pass a column that is free in this list.
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i)->Rect.left >= x)
            list.GetAt(i)->Rect.OffsetRect(-1, 0);
}

// Both ends are inclusive, so a run of one free column has start equal to end.
struct Run {
    int start = 0;
    int end = 0;
};

// The free columns around x: leftwards down to 0, rightwards below the list's width.
Run FreeRunAround(const COLPLayoutBuilderCellList& list, int x)
{
    if (list.GetCount() == 0)
        return Run{};
    const CRect bounds = list.GetBounds();
    const int width = bounds.Width();
    Run run{x, x};
    while (run.start > 0 && ColumnFree(list, run.start - 1))
        --run.start;
    while (run.end + 1 < width && ColumnFree(list, run.end + 1))
        ++run.end;
    return run;
}

// The first free column from `from` up to `to` and its run; an empty list
// is free everywhere and reports the run (0, 0).
bool FindFreeRun(const COLPLayoutBuilderCellList& list, int from, int to, Run& run)
{
    if (list.GetCount() == 0) {
        // An empty list has no column to test, so an empty range has to be turned down here.
        if (from > to)
            return false;
        run = Run{};
        return true;
    }
    for (int x = from; x <= to; ++x)
        if (ColumnFree(list, x)) {
            run = FreeRunAround(list, x);
            return true;
        }
    return false;
}

// A tile takes the cell's identifier, flags, teeth, texts and values; the
// modality and keys only tell cells apart.
void FillTile(COLPLayoutTile& tile, const COLPLayoutBuilderCell& cell, uint64_t id)
{
    // Replaces the ID the layout gave the new tile with the one passed in. The drawer later looks
    // up a tile's images by this ID.
    tile.ID = id;
    tile.Flags = cell.Flags;
    tile.Modality = "IO";
    tile.AdultTeeth = cell.AdultTeeth;
    tile.DeciduousTeeth = cell.DeciduousTeeth;
    tile.Text1 = cell.Text1;
    tile.Text2 = cell.Text2;
    tile.UserValue1 = cell.UserValue1;
    tile.UserValue2 = cell.UserValue2;
    tile.UserValue3 = cell.UserValue3;
    tile.UserValue4 = cell.UserValue4;
}

}  // namespace

void COLPLayoutBuilderCellList::Swap(int a, int b) { std::swap(m_cells[a], m_cells[b]); }

// The list owns its cells, so pointers to them obtained from AddCell, FindCell or GetAt are
// invalid after this.
void COLPLayoutBuilderCellList::RemoveAll()
{
    for (INT_PTR i = 0; i < m_cells.GetSize(); ++i)
        delete m_cells[i];
    m_cells.RemoveAll();
}

CRect COLPLayoutBuilderCellList::GetBounds() const
{
    if (GetCount() == 0)
        return CRect(0, 0, 0, 0);
    CRect bounds = m_cells[0]->Rect;
    for (int i = 1; i < GetCount(); ++i) {
        const CRect& r = m_cells[i]->Rect;
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    return bounds;
}

COLPLayoutBuilder::COLPLayoutBuilder()
{
    // A list's index and its kind are the same number, which lets AddMirrorCells pass GetKind()
    // back to AppendCell as an index.
    for (int kind = 0; kind < 4; ++kind)
        m_lists[kind] = std::make_unique<COLPLayoutBuilderCellList>(kind);
}

// The first test that holds decides, so the whole mouth and both arches are tested before the
// single arches. If none holds, the cell goes to list 3.
int COLPLayoutBuilder::ListForTeeth(uint64_t adultTeeth, uint64_t deciduousTeeth)
{
    if (OSPTeethSelectionIsWholeMouth(adultTeeth, deciduousTeeth, kHuman))
        return 3;
    if (OSPTeethSelectionHasBothArches(adultTeeth, deciduousTeeth, kHuman))
        return 1;
    if (OSPTeethSelectionHasUpperTeeth(adultTeeth, deciduousTeeth, kHuman))
        return 0;
    if (OSPTeethSelectionHasLowerTeeth(adultTeeth, deciduousTeeth, kHuman))
        return 2;
    return 3;
}

// Finds the lowest column from 0 to 15 that the masks touch. Adult bits 0 to 15 are their own
// column and bits 16 to 31 run backwards, so bit 28 lies in column 31 - 28 = 3, the same as bit 3.
// Deciduous bits do likewise over ten columns, with bit 12 in column 19 - 12 = 7. List 2 looks
// just at the backward half of each mask. Masks without a matching bit give column 0.
int COLPLayoutBuilder::ColumnOf(int kind, uint64_t adultTeeth, uint64_t deciduousTeeth)
{
    auto bit = [](uint64_t mask, int n) { return ((mask >> n) & 1u) != 0; };
    for (int k = 0; k <= 15; ++k) {
        if (kind == 2) {
            if (bit(adultTeeth, 31 - k) || (k <= 9 && bit(deciduousTeeth, 19 - k)))
                return k;
        } else if (bit(adultTeeth, k) || bit(adultTeeth, 31 - k) ||
                   (k <= 9 && (bit(deciduousTeeth, k) || bit(deciduousTeeth, 19 - k)))) {
            return k;
        }
    }
    return 0;
}

COLPLayoutBuilderCell* COLPLayoutBuilder::AppendCell(int kind, COLPLayoutBuilderCell* cell)
{
    COLPLayoutBuilderCellList& list = *m_lists[kind];
    int x;
    // Columns are set 10 units apart, which leaves room for the 2 or 3 units SizeCells gives a
    // cell. RemoveEmptyColumns later takes the surplus out of lists 0 to 2. Adult teeth decide the
    // column when both masks are set. A cell without teeth is placed by its order in the list, so
    // the third one gets x = 4, and the count must be read before the cell is added.
    if (cell->AdultTeeth != 0)
        x = ColumnOf(kind, cell->AdultTeeth, 0) * 10;
    else if (cell->DeciduousTeeth != 0)
        x = ColumnOf(kind, 0, cell->DeciduousTeeth) * 10;
    else
        x = list.GetCount() * 2;
    // The size of 1 by 1 is provisional. Build sorts by the left edge first, and SizeCells then
    // sets the real size.
    cell->Rect.SetRect(x, 0, x + 1, 1);
    list.Add(cell);
    return cell;
}

// Null strings are stored as empty ones. The list takes ownership of the cell, so the returned
// pointer is for use until the list is cleared and must not be deleted. Count is not set here and
// keeps the value a new cell starts with.
COLPLayoutBuilderCell* COLPLayoutBuilder::AddCell(uint64_t id, BOOL portrait, uint32_t flags, const char* modality,
                                                  int32_t key1, int32_t key2, uint64_t adultTeeth,
                                                  uint64_t deciduousTeeth, const char* text1, const char* text2,
                                                  uint32_t userValue1, uint32_t userValue2, uint32_t userValue3,
                                                  uint32_t userValue4)
{
    auto* cell = new (std::nothrow) COLPLayoutBuilderCell;
    if (!cell)
        return nullptr;
    cell->ID = id;
    cell->Portrait = portrait ? 1 : 0;
    cell->Flags = flags;
    cell->Modality = modality ? modality : "";
    cell->Key1 = key1;
    cell->Key2 = key2;
    cell->AdultTeeth = adultTeeth;
    cell->DeciduousTeeth = deciduousTeeth;
    cell->Text1 = text1 ? text1 : "";
    cell->Text2 = text2 ? text2 : "";
    cell->UserValue1 = userValue1;
    cell->UserValue2 = userValue2;
    cell->UserValue3 = userValue3;
    cell->UserValue4 = userValue4;
    AppendCell(ListForTeeth(adultTeeth, deciduousTeeth), cell);
    // WriteTiles accepts IDs up to this maximum, so it has to keep up with the cells added.
    if (id > MaxCellID)
        MaxCellID = id;
    return cell;
}

// An empty modality or a zero key matches any cell, but both masks must be equal even when they
// are zero, unlike in COLPLayout::Matches, where a zero mask is a wildcard. The keys come as key1,
// key2 here, the reverse of the layout's search methods. Lists are searched from 0 upwards and the
// first hit is returned.
COLPLayoutBuilderCell* COLPLayoutBuilder::FindCell(const char* modality, int32_t key1, int32_t key2,
                                                   uint64_t adultTeeth, uint64_t deciduousTeeth) const
{
    for (int kind = 0; kind < 4; ++kind) {
        const COLPLayoutBuilderCellList& list = *m_lists[kind];
        for (int i = 0; i < list.GetCount(); ++i) {
            COLPLayoutBuilderCell* cell = list.GetAt(i);
            if (modality && *modality && cell->Modality.CompareNoCase(modality) != 0)
                continue;
            if (key1 != 0 && cell->Key1 != key1)
                continue;
            if (key2 != 0 && cell->Key2 != key2)
                continue;
            if (cell->AdultTeeth == adultTeeth && cell->DeciduousTeeth == deciduousTeeth)
                return cell;
        }
    }
    return nullptr;
}

int COLPLayoutBuilder::GetCellCount() const
{
    int count = 0;
    for (const auto& list : m_lists)
        count += list->GetCount();
    return count;
}

// Gives 0 when there are no cells. Build uses the result to tell whether its single cell stands
// for several images.
uint32_t COLPLayoutBuilder::GetMaxImageCount() const
{
    uint32_t most = 0;
    for (const auto& list : m_lists)
        for (int i = 0; i < list->GetCount(); ++i)
            most = std::max(most, list->GetAt(i)->Count);
    return most;
}

void COLPLayoutBuilder::RemoveAllCells()
{
    for (auto& list : m_lists)
        list->RemoveAll();
    MaxCellID = 0;
}

// Empties the target layout first, so old tiles are replaced and not added to. Returns FALSE for a
// null layout and when no tile was made.
BOOL COLPLayoutBuilder::Build(COLPLayout* layout, BOOL addMirrorCells, BOOL allowGrid, int tilesPerRow)
{
    if (!layout)
        return FALSE;
    layout->RemoveAllTiles();
    // Tested before the mirror cells are added, because a placeholder would raise the cell count
    // to two and rule out the grid.
    if (allowGrid && GetCellCount() == 1 && GetMaxImageCount() > 1)
        return BuildGrid(layout, tilesPerRow);
    if (addMirrorCells)
        for (auto& list : m_lists)
            AddMirrorCells(*list);
    // ResolveOverlaps compares each cell with the one before it and so needs the cells ordered by
    // left edge. Equal edges are not exchanged, which keeps such cells in the order they were
    // added.
    for (auto& list : m_lists) {
        // Stable: adjacent exchange until nothing moves.
        for (bool exchanged = true; exchanged;) {
            exchanged = false;
            for (int i = 0; i + 1 < list->GetCount(); ++i)
                if (list->GetAt(i)->Rect.left > list->GetAt(i + 1)->Rect.left) {
                    list->Swap(i, i + 1);
                    exchanged = true;
                }
        }
    }
    for (auto& list : m_lists)
        SizeCells(*list);
    RemoveEmptyColumns();
    MergeFreeColumns();
    ResolveOverlaps();
    CentreRows();
    WriteTiles(layout);
    layout->Normalize();
    return layout->GetTileCount() > 0;
}

void COLPLayoutBuilder::AddMirrorCells(COLPLayoutBuilderCellList& list)
{
    // Placeholders appended here are visited too; their mirror is the source.
    for (int i = 0; i < list.GetCount(); ++i) {
        const COLPLayoutBuilderCell source = *list.GetAt(i);
        if (source.AdultTeeth == 0 && source.DeciduousTeeth == 0)
            continue;
        uint64_t adult = 0;
        uint64_t deciduous = 0;
        OSPMirrorTeethMasks(source.AdultTeeth, source.DeciduousTeeth, &adult, &deciduous, kHuman);
        bool present = false;
        // A selection that mirrors onto itself finds itself in this search and gets no
        // placeholder.
        for (int j = 0; j < list.GetCount() && !present; ++j)
            present = list.GetAt(j)->AdultTeeth == adult && list.GetAt(j)->DeciduousTeeth == deciduous;
        if (present)
            continue;
        auto* placeholder = new (std::nothrow) COLPLayoutBuilderCell;
        if (!placeholder)
            return;
        // The placeholder goes in through AppendCell and not AddCell, so it takes up space in the
        // following passes without raising MaxCellID, the limit for the IDs WriteTiles accepts.
        placeholder->ID = OLP_PLACEHOLDER_CELL_ID;
        placeholder->Portrait = source.Portrait;
        placeholder->Flags = source.Flags;
        placeholder->Modality = source.Modality;
        placeholder->Key1 = source.Key1;
        placeholder->Key2 = source.Key2;
        placeholder->AdultTeeth = adult;
        placeholder->DeciduousTeeth = deciduous;
        AppendCell(list.GetKind(), placeholder);
    }
}

void COLPLayoutBuilder::SizeCells(COLPLayoutBuilderCellList& list) const
{
    bool movedUp = false;
    for (int i = 0; i < list.GetCount(); ++i) {
        COLPLayoutBuilderCell& cell = *list.GetAt(i);
        CRect& r = cell.Rect;
        if (cell.Portrait) {
            r.right = r.left + 2;
            r.bottom = r.top + 3;
            // Moving portraits up by one and later the whole list down by one lines up the bottom
            // edges in list 2: a portrait ends at 0..3 and a landscape cell at 1..3. In the other
            // lists the top edges line up at 0.
            if (list.GetKind() == 2) {
                r.OffsetRect(0, -1);
                movedUp = true;
            }
            // A portrait is one unit narrower than a landscape cell. The shift to the right gives
            // it the same right edge, 21..23 against 20..23 in column 2. The adult mask takes
            // precedence, as in AppendCell.
            const bool left = cell.AdultTeeth != 0 ? OSPTeethMasksHaveLeftSide(cell.AdultTeeth, 0)
                                                   : OSPTeethMasksHaveLeftSide(0, cell.DeciduousTeeth);
            if (left)
                r.OffsetRect(1, 0);
        } else {
            r.right = r.left + 3;
            r.bottom = r.top + 2;
        }
    }
    if (movedUp)
        for (int i = 0; i < list.GetCount(); ++i)
            list.GetAt(i)->Rect.OffsetRect(0, 1);
}

// Takes out columns that are free in lists 0, 1 and 2 at once, and moves all three together so
// that their columns stay lined up. With cells at 0..3 and 20..23 in one list and the other two
// empty, columns 3 to 19 go and the second cell ends at 3..6. List 3 is neither tested nor moved.
void COLPLayoutBuilder::RemoveEmptyColumns()
{
    int limit = 0;
    for (const auto& list : m_lists)
        limit = std::max(limit, static_cast<int>(list->GetBounds().right));
    for (int x = 0; x < limit;) {
        bool covered = false;
        for (int kind = 0; kind < 3 && !covered; ++kind)
            covered = !ColumnFree(*m_lists[kind], x);
        if (covered) {
            ++x;
            continue;
        }
        for (int kind = 0; kind < 3; ++kind)
            RemoveColumn(*m_lists[kind], x);
        // x stays where it is, because the next column has just moved into its place. The
        // shrinking limit ends the loop.
        --limit;
    }
}

// Closes gaps that are staggered between the rows. For a free column in the top list it looks for
// one in the middle list within the same gap, then for one in the bottom list within the top gap
// or else within the middle gap, and takes one column out of each. With the top free at 3..5, the
// middle at 5..8 and the bottom at 7, the bottom is reached through 5..8, and columns 3, 5 and 7
// go. An empty top list gives a limit of 0 and nothing happens.
void COLPLayoutBuilder::MergeFreeColumns()
{
    COLPLayoutBuilderCellList& top = *m_lists[0];
    COLPLayoutBuilderCellList& middle = *m_lists[1];
    COLPLayoutBuilderCellList& bottom = *m_lists[2];
    int limit = top.GetBounds().right;
    for (int x = 0; x < limit;) {
        if (!ColumnFree(top, x)) {
            ++x;
            continue;
        }
        const Run run = FreeRunAround(top, x);
        Run middleRun;
        Run bottomRun;
        if (!FindFreeRun(middle, run.start, run.end, middleRun)) {
            ++x;
            continue;
        }
        // The middle gap may begin left of the top one, and an empty list reports (0, 0), so the
        // start is raised to where the top gap begins.
        middleRun.start = std::max(middleRun.start, run.start);
        if (!FindFreeRun(bottom, run.start, run.end, bottomRun) &&
            !FindFreeRun(bottom, middleRun.start, middleRun.end, bottomRun)) {
            ++x;
            continue;
        }
        RemoveColumn(top, x);
        RemoveColumn(middle, middleRun.start);
        RemoveColumn(bottom, bottomRun.start);
        --limit;
    }
}

void COLPLayoutBuilder::ResolveOverlaps()
{
    // Names the other lists that move along when a cell of the list is shifted. -1 stands for
    // none, so shifts in list 3 leave the other rows alone.
    static const int pushed[4][2] = {{1, 2}, {0, 2}, {0, 1}, {-1, -1}};
    for (int kind = 0; kind < 4; ++kind) {
        COLPLayoutBuilderCellList& list = *m_lists[kind];
        // The shift is carried on to later cells and grows when needed, which keeps the gaps
        // behind a shifted cell. Cells at 0..3, 2..5 and 4..7 get shifts of 0, 1 and 2 and end at
        // 0..3, 3..6 and 6..9, and a further cell at 20 would move to 22.
        int d = 0;
        for (int i = 1; i < list.GetCount(); ++i) {
            COLPLayoutBuilderCell& cell = *list.GetAt(i);
            const int previousRight = list.GetAt(i - 1)->Rect.right;
            if (cell.Rect.left + d < previousRight)
                d = previousRight - cell.Rect.left;
            // The other lists are compared with the cell's old left edge, so this has to happen
            // before the cell itself is shifted below.
            for (int other : pushed[kind]) {
                if (other < 0)
                    continue;
                COLPLayoutBuilderCellList& push = *m_lists[other];
                for (int j = 0; j < push.GetCount(); ++j)
                    if (push.GetAt(j)->Rect.left >= cell.Rect.left)
                        push.GetAt(j)->Rect.OffsetRect(d, 0);
            }
            cell.Rect.OffsetRect(d, 0);
        }
    }
}

void COLPLayoutBuilder::CentreRows()
{
    int widest = 0;
    for (const auto& list : m_lists)
        widest = std::max(widest, static_cast<int>(list->GetBounds().Width()));
    for (auto& list : m_lists) {
        const CRect bounds = list->GetBounds();
        // Half the spare width less the present left edge. With a widest row of 9, a row at 3..7
        // gets (9 - 4) / 2 - 3 = -1 and lands at 2..6.
        const int shift = (widest - bounds.Width()) / 2 - bounds.left;
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetAt(i)->Rect.OffsetRect(shift, 0);
    }
}

void COLPLayoutBuilder::WriteTiles(COLPLayout* layout) const
{
    // Each row starts below the heights of the rows before it, and an empty list has height 0 and
    // takes no space. Heights of 3, 0 and 2 give the offsets 0, 3, 3 and 5.
    int rowOffset[4] = {0, 0, 0, 0};
    for (int kind = 1; kind < 4; ++kind)
        rowOffset[kind] = rowOffset[kind - 1] + m_lists[kind - 1]->GetBounds().Height();

    // The identifiers 0 to MaxCellID read as a signed 32-bit number; walking
    // the cells in identifier order instead of counting through every number
    // gives the same tiles and keeps a large identifier from stalling the build.
    const int32_t last = static_cast<int32_t>(MaxCellID);
    if (last < 0)
        return;
    struct Entry {
        const COLPLayoutBuilderCell* cell;
        int kind;
    };
    std::vector<Entry> cells;
    for (int kind = 0; kind < 4; ++kind)
        for (int i = 0; i < m_lists[kind]->GetCount(); ++i) {
            const COLPLayoutBuilderCell* cell = m_lists[kind]->GetAt(i);
            if (cell->ID <= static_cast<uint64_t>(last))
                cells.push_back({cell, kind});
        }
    // Cells with equal IDs keep their list order. The order of the tiles also decides the numbers
    // the drawer shows on empty tiles.
    std::stable_sort(cells.begin(), cells.end(), [](const Entry& a, const Entry& b) { return a.cell->ID < b.cell->ID; });
    for (const Entry& entry : cells) {
        const COLPLayoutBuilderCell& cell = *entry.cell;
        // One cell unit becomes five layout units, so a portrait of 2 by 3 gives a tile of 10 by
        // 15.
        COLPLayoutTile* tile = layout->AddTile(cell.Rect.left * 5, (rowOffset[entry.kind] + cell.Rect.top) * 5,
                                               cell.Rect.Width() * 5, cell.Rect.Height() * 5);
        if (!tile)
            continue;
        FillTile(*tile, cell, cell.ID);
    }
}

// Makes one tile for each image of the first cell found, from left to right and then down, with
// IDs counting up from the cell's own. Seven landscape images at three per row give rows at y = 0,
// 2 and 4, the last with a single tile.
BOOL COLPLayoutBuilder::BuildGrid(COLPLayout* layout, int tilesPerRow)
{
    const COLPLayoutBuilderCell* cell = nullptr;
    for (int kind = 0; kind < 4 && !cell; ++kind)
        if (m_lists[kind]->GetCount() > 0)
            cell = m_lists[kind]->GetAt(0);
    if (!cell)
        return FALSE;
    const int w = cell->Portrait ? 2 : 3;
    const int h = cell->Portrait ? 3 : 2;
    int column = 0;
    int y = 0;
    for (uint32_t i = 0; i < cell->Count; ++i) {
        COLPLayoutTile* tile = layout->AddTileRect(w * column, y, w * (column + 1), y + h);
        if (tile) {
            FillTile(*tile, *cell, cell->ID + i);
        }
        ++column;
        // A tilesPerRow of zero or less is reached after the first tile already, so it gives one
        // tile per row.
        if (column >= tilesPerRow) {
            column = 0;
            y += h;
        }
    }
    layout->Normalize();
    return layout->GetTileCount() > 0;
}

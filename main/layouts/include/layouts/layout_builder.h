// Builds a dental mount: one cell per kind of image, placed in up to four
// rows by where its teeth sit in the arch (maxillary, both arches, mandibular,
// whole mouth or no teeth), gaps closed, overlaps pushed apart, rows centred,
// and written as one tile per cell. A single cell standing for several
// images can be laid out as a plain grid instead.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/afx.h"

class COLPLayout;

// Marks a cell that only reserves the mirror column of another; no tile
// identifier ever equals it.
constexpr uint64_t OLP_PLACEHOLDER_CELL_ID = 0x00000007FFFFFFFFull;

struct COLPLayoutBuilderCell {
    CRect Rect;  // cell units: a tooth column is 10 wide, portrait 2 × 3, landscape 3 × 2
    uint64_t ID = 0;
    uint32_t Flags = 0;
    uint64_t AdultTeeth = 0;
    uint64_t DeciduousTeeth = 0;
    CString Modality;
    int32_t Key1 = 0;
    int32_t Key2 = 0;
    CString Text1;
    CString Text2;
    uint32_t UserValue1 = 0;
    uint32_t UserValue2 = 0;
    uint32_t UserValue3 = 0;
    uint32_t UserValue4 = 0;
    int32_t Portrait = 0;
    uint32_t Count = 1;
};

class COLPLayoutBuilderCellList {
public:
    explicit COLPLayoutBuilderCellList(int kind) : m_kind(kind) {}
    ~COLPLayoutBuilderCellList() { RemoveAll(); }
    COLPLayoutBuilderCellList(const COLPLayoutBuilderCellList&) = delete;
    COLPLayoutBuilderCellList& operator=(const COLPLayoutBuilderCellList&) = delete;

    int GetKind() const { return m_kind; }
    int GetCount() const { return static_cast<int>(m_cells.GetSize()); }
    COLPLayoutBuilderCell* GetAt(int index) const { return m_cells[index]; }
    void Add(COLPLayoutBuilderCell* cell) { m_cells.Add(cell); }
    void Swap(int a, int b);
    void RemoveAll();
    // Union of the cells; all zero when empty.
    CRect GetBounds() const;

private:
    int m_kind;
    CArray<COLPLayoutBuilderCell*, COLPLayoutBuilderCell*> m_cells;
};

class COLPLayoutBuilder {
public:
    COLPLayoutBuilder();
    COLPLayoutBuilder(const COLPLayoutBuilder&) = delete;
    COLPLayoutBuilder& operator=(const COLPLayoutBuilder&) = delete;

    // Null when memory runs out.
    COLPLayoutBuilderCell* AddCell(uint64_t id, BOOL portrait, uint32_t flags, const char* modality, int32_t key1,
                                   int32_t key2, uint64_t adultTeeth, uint64_t deciduousTeeth, const char* text1,
                                   const char* text2, uint32_t userValue1 = 0, uint32_t userValue2 = 0,
                                   uint32_t userValue3 = 0, uint32_t userValue4 = 0);
    // The masks are always compared (zero included); the modality and keys only when given.
    COLPLayoutBuilderCell* FindCell(const char* modality, int32_t key1, int32_t key2, uint64_t adultTeeth,
                                    uint64_t deciduousTeeth) const;
    int GetCellCount() const;
    uint32_t GetMaxImageCount() const;
    uint64_t GetMaxCellID() const { return MaxCellID; }
    const COLPLayoutBuilderCellList& GetList(int kind) const { return *m_lists[kind]; }
    void RemoveAllCells();

    // Empties the layout and builds the mount; TRUE when it has tiles.
    // Building moves the cells, so a builder builds once.
    BOOL Build(COLPLayout* layout, BOOL addMirrorCells, BOOL allowGrid, int tilesPerRow);

    // The list a cell of those teeth goes to: 3 whole mouth, 1 both arches,
    // 0 maxillary, 2 mandibular, 3 no teeth.
    static int ListForTeeth(uint64_t adultTeeth, uint64_t deciduousTeeth);
    // The tooth column of the teeth in a list of that kind.
    static int ColumnOf(int kind, uint64_t adultTeeth, uint64_t deciduousTeeth);

    uint64_t MaxCellID = 0;

private:
    COLPLayoutBuilderCell* AppendCell(int kind, COLPLayoutBuilderCell* cell);
    BOOL BuildGrid(COLPLayout* layout, int tilesPerRow);
    void AddMirrorCells(COLPLayoutBuilderCellList& list);
    void SizeCells(COLPLayoutBuilderCellList& list) const;
    void RemoveEmptyColumns();
    void MergeFreeColumns();
    void ResolveOverlaps();
    void CentreRows();
    void WriteTiles(COLPLayout* layout) const;

    // Destroyed last, after every other member.
    std::unique_ptr<COLPLayoutBuilderCellList> m_lists[4];
};

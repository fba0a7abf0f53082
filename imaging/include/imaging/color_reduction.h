// Reduces a 24-bit image to at most 256 colours with an octree: colours are
// counted down to the tree depth, the least distinct branches merged until
// no more than 256 leaves remain, and every pixel mapped to its leaf's entry.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/afx.h"
#include "platform/dib_records.h"
#include "utility/status_model.h"

class COIPImage;

// One node of the colour tree. Children in the order LLL, LHL, HHL, HLL,
// LLH, LHH, HHH, HLH (lower or upper half of red, green, blue).
struct COIPColorTreeNode {
    int depth = 0;
    uint32_t count = 0;
    // Sums of the pixels folded here: 64 bits, so that a large image of one
    // bright colour cannot overflow them.
    uint64_t redSum = 0;
    uint64_t greenSum = 0;
    uint64_t blueSum = 0;
    uint32_t error = 0;
    int paletteIndex = -1;
    BYTE minimum[3] = {0, 0, 0};  // red, green, blue
    BYTE centre[3] = {128, 128, 128};
    BYTE maximum[3] = {255, 255, 255};
    int32_t parent = -1;
    int32_t children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool alive = true;
};

class COIPColorReduction {
public:
    explicit COIPColorReduction(int treeDepth);
    virtual ~COIPColorReduction();
    COIPColorReduction(const COIPColorReduction&) = delete;
    COIPColorReduction& operator=(const COIPColorReduction&) = delete;

    // palette has room for 256 entries; width and height at most the image's.
    virtual BOOL BuildPalette(const COIPImage* image, RGBQUAD* palette, unsigned* count, DWORD width, DWORD height,
                              OSPPositionCallback progress);
    virtual BOOL BuildPalette(const COIPImage* image, RGBQUAD* palette, unsigned* count,
                              OSPPositionCallback progress);
    // destination: an 8-bit image; only the rows and columns both share are written.
    virtual BOOL Reduce(const COIPImage* source, COIPImage* destination, OSPPositionCallback progress);

    int GetTreeDepth() const { return m_treeDepth; }
    // Off: every pixel walks the tree itself, as the cell tables must match
    // (kept as the reference the tests compare the tables with).
    void SetCellWalks(bool on) { m_cellWalks = on; }

private:
    int32_t NewNode(int32_t parent, int child);
    void Insert(BYTE red, BYTE green, BYTE blue);
    // Insert for every pixel of the rows and columns given, through the cell
    // tables; false on Esc.
    bool InsertByCells(const COIPImage* image, DWORD width, DWORD height, OSPPositionCallback progress);
    int LookUp(BYTE red, BYTE green, BYTE blue) const;
    // The tree's node where a colour's walk ends, as LookUp walks.
    int32_t WalkEnd(BYTE red, BYTE green, BYTE blue) const;
    void MergeUntil256();
    void AssignPalette(RGBQUAD* palette, unsigned* count);

    int m_treeDepth;
    // The tree lives in one array; nodes refer to each other by index and
    // are marked dead when merged. Empty until the first BuildPalette.
    std::vector<COIPColorTreeNode> m_nodes;
    std::vector<RGBQUAD> m_palette;

public:
    // Each channel's walk down the tree depends on that channel alone: its
    // value's branch at every depth (`code`, one bit a depth) and its
    // squared distance to the centre of the node it passes at each depth.
    // Colours of one cell (the three codes) walk alike.
    struct ChannelWalks {
        int depth = 0;
        uint16_t code[256] = {};
        std::vector<uint32_t> squared;  // [depth][value], depths 0 … tree depth
    };

private:
    ChannelWalks m_walks;
    bool m_cellWalks = true;
};

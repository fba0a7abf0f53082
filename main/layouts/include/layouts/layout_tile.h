// One tile of a study layout: the place of one kind of image in a mount,
// in abstract layout units, with the modality and teeth it stands for.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class COLPLayoutTile {
public:
    explicit COLPLayoutTile(uint64_t id);

    uint64_t GetID() const { return ID; }
    void SetID(uint64_t id) { ID = id; }
    BOOL IsSelected() const { return Selected != 0; }

    // Every field but the selection and the extra-copy mark, which describe
    // this tile's place in a view rather than what it stands for.
    void CopyFrom(const COLPLayoutTile& source);
    // TRUE when the tile lies wholly inside the rectangle.
    BOOL IsInsideRect(int left, int top, int right, int bottom) const;
    void Offset(int dx, int dy);
    // Handles 0 left, 1 right, 2 top, 3 bottom, 4..7 the corners from the
    // top-left; the tile keeps at least 1 × 1.
    void ResizeByHandle(int dx, int dy, int handle);
    void CenterAt(int x, int y);
    int Width() const { return Rect.Width(); }
    int Height() const { return Rect.Height(); }

    // Bit 0: marked, its number is drawn with a trailing "*".
    uint32_t Flags = 0;
    CString Modality;
    uint32_t Spare1 = 0;
    uint32_t Spare2 = 0;
    uint64_t AdultTeeth = 0;
    uint64_t DeciduousTeeth = 0;
    int32_t MatchKey1 = 0;
    int32_t MatchKey2 = 0;
    CString Text1;
    CString Text2;
    uint32_t UserValue1 = 0;
    uint32_t UserValue2 = 0;
    uint32_t UserValue3 = 0;
    uint32_t UserValue4 = 0;
    uint64_t ID = 0;
    CRect Rect{0, 0, 10, 10};
    BYTE Selected = FALSE;
    // Made by dropping an image on a view's empty space; removed again when
    // its last image is dragged away.
    BYTE IsExtraCopy = FALSE;
};

using COLPLayoutTileArray = CArray<COLPLayoutTile*, COLPLayoutTile*>;

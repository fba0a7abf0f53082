// Pieces the on-screen keyboard's US and national builders share.
#pragma once

#include "controls/on_screen_keyboard.h"

namespace qm::controls::osk {

constexpr int kKeyWidth = 64;
constexpr int kKeyHeight = 48;
// The fifteen columns of the block form: a 69 pitch with a 10-unit gap
// after the fifth and after the tenth column.
constexpr int kBlockColumns[15] = {5, 74, 143, 212, 281, 360, 429, 498, 567, 636, 715, 784, 853, 922, 991};

struct RowTops {
    int row1 = 5, row2 = 58, row3 = 111, row4 = 164, row5 = 217;
};

// The typing rows start below the function row when there is one.
RowTops RowTopsFor(UINT sections);
void FunctionRow(COCTRLPOnScreenKeyboard& keyboard, UINT sections, bool block);
// Ctrl, Windows keys, Alt, space, right Alt (with its caption), menu key, Ctrl.
void BottomRow(COCTRLPOnScreenKeyboard& keyboard, const RowTops& rows, bool block, const char* rightAlt);
// Editing keys, arrows and the keypads right of the typing block.
void RightBlocks(COCTRLPOnScreenKeyboard& keyboard, UINT sections, const RowTops& rows, bool block);

}  // namespace qm::controls::osk

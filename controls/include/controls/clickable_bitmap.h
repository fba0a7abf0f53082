// A bitmap control that tells its parent of a click as WM_COMMAND with its
// own id (BN_CLICKED): the pages' home/back toggle and drop targets, the
// layout designer's help picture.
#pragma once

#include "controls/bitmap_window.h"

class CClickableBitmap : public COCTRLPBitmap {
protected:
    void OnLButtonUp(UINT flags, CPoint point) override;
};

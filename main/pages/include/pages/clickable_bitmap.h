// A bitmap control that tells its parent of a click as WM_COMMAND with its
// own id (BN_CLICKED), as the page's home/back toggle and its drop targets
// need.
#pragma once

#include "controls/bitmap_window.h"

class CClickableBitmap : public COCTRLPBitmap {
protected:
    void OnLButtonUp(UINT flags, CPoint point) override;
};

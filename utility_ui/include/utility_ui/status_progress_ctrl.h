// The progress bar of one status level: a smooth progress control that the
// status display moves and updates while the user-interface thread is busy.
#pragma once

#include "platform/ui/progress_ctrl.h"

class COSPGSWSDMProgressCtrl : public CProgressCtrl {
public:
    // Paints the default way; nothing is left to paint afterwards.
    void OnPaint() override;
};

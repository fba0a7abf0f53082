// The progress bar of one status level: a smooth progress control that the
// status display moves and updates while the user-interface thread is busy.
#pragma once

#include "platform/afx.h"
#include "platform/ui/wnd.h"

constexpr DWORD PBS_SMOOTH = 0x01;

class COSPGSWSDMProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper);
    void GetRange(int& lower, int& upper) const;
    // Returns the previous position.
    int SetPos(int position);
    int GetPos() const;

    // Paints the default way; nothing is left to paint afterwards.
    void OnPaint() override;
};

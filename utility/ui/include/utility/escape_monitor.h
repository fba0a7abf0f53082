// The Esc check of long loops on the user-interface thread: each call takes
// the keyboard input that is waiting, notes an Esc key and hands every other
// key back to its window afterwards, so typing ahead is not lost.
#pragma once

#include "platform/afx.h"

class COSPEscapeMonitor {
public:
    COSPEscapeMonitor() = default;

    // TRUE once Esc was pressed (down or up) since construction; it stays
    // TRUE. Must run on the user-interface thread.
    BOOL CheckEscape();

private:
    BOOL m_abort = FALSE;
};

// The Esc check of long loops on the user-interface thread: each call takes
// the keyboard input that is waiting, notes an Esc key and hands every other
// key back to its window afterwards, so typing ahead is not lost.
#pragma once

#include <atomic>

#include "platform/afx.h"

class COSPEscapeMonitor {
public:
    COSPEscapeMonitor() = default;

    // Clears the flag: a loop starts with no Esc seen.
    void Reset();
    // TRUE once Esc was pressed (down or up) since construction or the last
    // Reset; it stays TRUE. Only the user-interface thread's input is
    // looked at: from any other thread the call answers the flag as it is.
    BOOL CheckEscape();

private:
    // One flag shared by loops that may run on several threads; an atomic
    // keeps a Reset on one and a check on another well defined.
    std::atomic<BOOL> m_abort{FALSE};
};

// COSPInputSpeedTracker: follows the successive contents of an edit field and
// the time between changes, so that a page can tell a keyboard-emulating
// bar-code scanner (characters milliseconds apart, nothing deleted) from a
// person typing.
#pragma once

#include "platform/afx.h"
#include "utility/stopwatch.h"

class COSPInputSpeedTracker {
public:
    // The tick source is the system's unless one is given (a fixed clock).
    explicit COSPInputSpeedTracker(COSPStopwatch::TickSource source = OSPGetTickMilliseconds);

    // Empty text, stopwatch cleared, nothing removed, irregular, total 0.
    void Reset();
    // The field's current text.
    void Update(const char* text);
    // Milliseconds per character, 0 while empty.
    DWORD GetAverageInterval() const;
    // Every limit that is not 0 holds, and nothing was removed (unless
    // removals are allowed) or irregular (unless that is allowed).
    BOOL IsFastEntry(DWORD exactLength, DWORD minimumLength, DWORD maximumTotal, DWORD maximumAverage) const;

    DWORD GetLength() const { return m_length; }
    DWORD GetTotal() const { return m_total; }
    BOOL IsRemoved() const { return m_removed; }

private:
    CString m_text;
    DWORD m_length = 0;
    COSPStopwatch m_stopwatch;
    BOOL m_removed = FALSE;
    BOOL m_irregular = TRUE;
    DWORD m_total = 0;
    BOOL m_allowRemovals = FALSE;
    BOOL m_allowIrregular = TRUE;
};

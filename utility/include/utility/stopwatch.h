// COSPStopwatch: milliseconds added up from a millisecond tick count, so that
// the count's wrap after 49.7 days costs nothing.
#pragma once

#include "platform/afx.h"

// The millisecond tick count (wraps modulo 2^32), from a monotonic clock.
DWORD OSPGetTickMilliseconds();
// (later - earlier) modulo 2^32.
DWORD OSPTickDifference(DWORD earlier, DWORD later);

class COSPStopwatch {
public:
    typedef DWORD (*TickSource)();

    // The tick source is the system's unless one is given (a fixed clock).
    explicit COSPStopwatch(TickSource source = OSPGetTickMilliseconds) : m_source(source) {}

    // Elapsed 0, last reading now; returns now.
    DWORD Restart();
    // Elapsed 0, last reading 0.
    void Clear();
    // Unless paused: adds the ticks since the last reading.
    void Update();

    void SetPaused(BOOL paused) { m_paused = paused; }
    BOOL IsPaused() const { return m_paused; }
    int GetElapsed() const { return m_elapsed; }
    DWORD GetLastReading() const { return m_lastReading; }

private:
    int m_elapsed = 0;
    DWORD m_lastReading = 0;
    BOOL m_paused = FALSE;
    TickSource m_source;
};

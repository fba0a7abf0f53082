#include "utility/stopwatch.h"

#include <chrono>

DWORD OSPGetTickMilliseconds()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

DWORD OSPTickDifference(DWORD earlier, DWORD later)
{
    return later - earlier;  // unsigned arithmetic wraps modulo 2^32
}

DWORD COSPStopwatch::Restart()
{
    m_elapsed = 0;
    m_lastReading = m_source();
    return m_lastReading;
}

void COSPStopwatch::Clear()
{
    m_elapsed = 0;
    m_lastReading = 0;
}

void COSPStopwatch::Update()
{
    if (m_paused)
        return;
    DWORD now = m_source();
    m_elapsed += static_cast<int>(OSPTickDifference(m_lastReading, now));
    m_lastReading = now;
}

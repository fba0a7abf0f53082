#include "utility/input_speed_tracker.h"

#include <cstring>

COSPInputSpeedTracker::COSPInputSpeedTracker(COSPStopwatch::TickSource source) : m_stopwatch(source)
{
    Reset();
}

void COSPInputSpeedTracker::Reset()
{
    m_text.Empty();
    m_length = 0;
    m_stopwatch.Clear();
    m_removed = FALSE;
    m_irregular = TRUE;
    m_total = 0;
}

void COSPInputSpeedTracker::Update(const char* text)
{
    DWORD newLength = text ? static_cast<DWORD>(std::strlen(text)) : 0;
    DWORD oldLength = m_length;
    if (newLength == 0) {
        if (oldLength != 0)
            Reset();
        return;
    }
    if (newLength < oldLength) {
        if (newLength < 2)
            Reset();
        m_removed = TRUE;
    } else if (newLength - oldLength > 1) {
        m_irregular = TRUE;
    } else if (oldLength > 1 && newLength == oldLength && m_text != text) {
        m_irregular = TRUE;
    }

    if (oldLength != 0) {
        // Reading adds the ticks since the previous change; then start over from now.
        m_stopwatch.Update();
        m_total += static_cast<DWORD>(m_stopwatch.GetElapsed());
        m_stopwatch.Restart();
    } else {
        // The wait before the first character does not count.
        m_stopwatch.Restart();
        m_total = 0;
    }
    m_text = text;
    m_length = newLength;
}

DWORD COSPInputSpeedTracker::GetAverageInterval() const
{
    return m_length == 0 ? 0 : m_total / m_length;
}

BOOL COSPInputSpeedTracker::IsFastEntry(DWORD exactLength, DWORD minimumLength, DWORD maximumTotal,
                                        DWORD maximumAverage) const
{
    if (!m_allowRemovals && m_removed)
        return FALSE;
    if (!m_allowIrregular && m_irregular)
        return FALSE;
    if (exactLength != 0 && m_length != exactLength)
        return FALSE;
    if (minimumLength != 0 && m_length < minimumLength)
        return FALSE;
    if (maximumTotal != 0 && m_total > maximumTotal)
        return FALSE;
    if (maximumAverage != 0 && GetAverageInterval() > maximumAverage)
        return FALSE;
    return TRUE;
}

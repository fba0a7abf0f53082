/*
 * Keeps a table of distinct colours made from six base colours, repeated in ever darker groups,
 * and hands them out by index. Build resets all state first, so wrapping is on again after it.
 */
#include "imaging/color_cycle.h"

#include <algorithm>
#include <cmath>

COIPColorCycle::COIPColorCycle()
{
    Build(16);
}

void COIPColorCycle::Reset()
{
    m_colors.reset();
    m_count = 0;
    m_wrap = true;
    m_fallback = 0;
}

COLORREF COIPColorCycle::ScaleColor(COLORREF colour, double factor)
{
    const auto scale = [factor](int channel) {
        return static_cast<BYTE>(std::floor(std::min(channel * factor, 255.0)));
    };
    return RGB(scale(GetRValue(colour)), scale(GetGValue(colour)), scale(GetBValue(colour)));
}

void COIPColorCycle::Build(DWORD count)
{
    Reset();
    if (count == 0)
        count = 16;
    static constexpr COLORREF kBase[6] = {RGB(255, 0, 0),   RGB(0, 200, 0),   RGB(0, 0, 255),
                                          RGB(255, 128, 0), RGB(255, 0, 255), RGB(0, 200, 200)};
    // Rounded up to whole groups: 16 colours need 3 groups, 18 slots, with factors 1, 0.75 and
    // 0.5. The last factor stays above zero, so no group turns black.
    const DWORD groups = (count + 5) / 6;
    m_colors = std::make_unique<COLORREF[]>(6 * size_t(groups));
    m_count = count;
    for (DWORD group = 0; group < groups; ++group) {
        const double factor = double(groups - group + 1) / double(groups + 1);
        for (DWORD i = 0; i < 6; ++i)
            m_colors[6 * group + i] = ScaleColor(kBase[i], factor);
    }
}

COLORREF COIPColorCycle::GetColor(DWORD index) const
{
    if (m_count == 0)
        return m_fallback;
    // With 16 colours, index 17 wraps to colour 1; without wrapping it gets the fallback.
    if (m_wrap || index < m_count)
        return m_colors[index % m_count];
    return m_fallback;
}

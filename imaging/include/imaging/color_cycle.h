// Distinct colours for the entries of a list (the tooth progression's
// entries): six base colours, each further group of six darker.
#pragma once

#include <memory>

#include "platform/win_types.h"

class COIPColorCycle {
public:
    COIPColorCycle();
    virtual ~COIPColorCycle() = default;
    COIPColorCycle(const COIPColorCycle&) = delete;
    COIPColorCycle& operator=(const COIPColorCycle&) = delete;

    // 0 builds the default 16.
    void Build(DWORD count);
    COLORREF GetColor(DWORD index) const;
    void Reset();
    static COLORREF ScaleColor(COLORREF colour, double factor);

    DWORD GetCount() const { return m_count; }
    bool GetWrap() const { return m_wrap; }
    void SetWrap(bool wrap) { m_wrap = wrap; }
    COLORREF GetFallback() const { return m_fallback; }
    void SetFallback(COLORREF colour) { m_fallback = colour; }

private:
    std::unique_ptr<COLORREF[]> m_colors;
    DWORD m_count = 0;
    COLORREF m_fallback = 0;
    bool m_wrap = true;
};

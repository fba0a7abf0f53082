// Scoped handle on one level of the global status model: opens a level with
// a caption when made and closes it when destroyed.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class COSPStatusIndicator {
public:
    // Opens a level with total 1.0, so positions are fractions unless a Restart sets another total.
    explicit COSPStatusIndicator(const char* caption = "", uintptr_t ownerValue = 0);
    COSPStatusIndicator(const COSPStatusIndicator&) = delete;
    COSPStatusIndicator& operator=(const COSPStatusIndicator&) = delete;
    virtual ~COSPStatusIndicator();

    virtual CString SetCaption(const char* caption);
    virtual CString SetCaptionFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual COLORREF SetBarColor(COLORREF colour);
    virtual COLORREF SetBackgroundColor(COLORREF colour);
    virtual void SetPosition(float position);
    virtual void SetPosition(int32_t position);
    virtual void SetPosition(uint32_t position);
    virtual void SetPosition(double position);
    // Closes the level now; the indicator then holds no level.
    virtual void End();
    virtual void Reset();
    virtual void Restart(const char* caption);
    virtual void Restart(const char* caption, int32_t total);
    virtual void Restart(const char* caption, uint32_t total);
    virtual void Restart(const char* caption, double total);

    UINT GetLevel() const { return m_level; }

private:
    UINT m_level;
};

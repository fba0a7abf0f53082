// The process-wide progress model: six independent levels that long
// operations open, move and close on the user-interface thread.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class COSPStatusDisplayManagerBase;

// Six levels, 0..5; this index stands for "no level" everywhere.
constexpr UINT OSP_STATUS_NO_LEVEL = 6;
constexpr UINT OSP_STATUS_LEVEL_COUNT = 6;

// Progress callback of image operations and plug-ins: takes the position and
// always returns 0. Carries no context: each level has its own function.
using OSPPositionCallback = int32_t (*)(double position);

struct tagOSPStatusLevel {
    BOOLEAN inUse;
    COLORREF barColor;
    COLORREF backgroundColor;
    char caption[256];
    double total;
    double fraction;         // as last shown
    double earlierFraction;  // shown before the last redraw
    uintptr_t ownerValue;
};

class COSPStatus {
public:
    COSPStatus();
    COSPStatus(const COSPStatus&) = delete;
    COSPStatus& operator=(const COSPStatus&) = delete;

    // The one model of the program; the position callbacks move its levels.
    static COSPStatus& Global();

    // The first free level, or OSP_STATUS_NO_LEVEL when disabled or all are in use.
    UINT BeginLevel(const char* caption, double total, uintptr_t ownerValue);
    // Frees the level and hides it, also while the model is disabled.
    void EndLevel(UINT level);
    // Redraws only when the fraction fell to 0, rose by the minimum step or reached 1.
    void SetPosition(UINT level, double position);
    void RestartLevel(UINT level, const char* caption, double total);
    CString SetCaption(UINT level, const char* caption);
    COLORREF SetBarColor(UINT level, COLORREF colour);
    COLORREF SetBackgroundColor(UINT level, COLORREF colour);
    tagOSPStatusLevel* GetLevel(UINT level);
    void NotifyDisplay(UINT level, BOOL textChanged);
    // Installs the manager (not owned) after the previous one's DestroyAll; returns the previous one.
    COSPStatusDisplayManagerBase* SetDisplayManager(COSPStatusDisplayManagerBase* manager);
    static OSPPositionCallback GetPositionCallback(UINT level);

    BOOL IsEnabled() const { return m_enabled; }
    // Switches every operation off (FALSE) or on again.
    void SetEnabled(BOOL enabled) { m_enabled = enabled ? TRUE : FALSE; }

private:
    bool Active(UINT level) const { return m_enabled && level < OSP_STATUS_LEVEL_COUNT; }

    BOOLEAN m_enabled = TRUE;
    double m_minimumStep = 0.01;
    tagOSPStatusLevel m_levels[OSP_STATUS_LEVEL_COUNT];
    COSPStatusDisplayManagerBase* m_manager = nullptr;
};

// Device contexts of windows. Each window draws into a backing image the
// size of its client area (kept between paints, as a window's pixels are);
// a paint DC shows what was drawn on the window when it ends.
//
// CPaintDC is made in OnPaint: it clips to the rectangle being painted.
// CClientDC and CWindowDC may be made at any time: what they draw reaches the
// screen when they end, without OnPaint running over it (unless the window
// was invalidated meanwhile), so an R2_NOT frame drawn twice leaves the
// window as it was. A window has no separate frame here, so a
// CWindowDC covers the same area as a CClientDC.
#pragma once

#include "platform/ui/dc.h"

class CWnd;

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* window);
    ~CWindowDC() override;
    // The window drawn on; null when it had no widget (nothing is drawn then).
    CWnd* GetWindow() const { return m_window; }

private:
    CWnd* m_window = nullptr;
};

class CClientDC : public CWindowDC {
public:
    explicit CClientDC(CWnd* window) : CWindowDC(window) {}
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    struct PAINTSTRUCT {
        HDC hdc;
        BOOL fErase;
        RECT rcPaint;
    };
    PAINTSTRUCT m_ps{};
    CWnd* GetWindow() const { return m_window; }

private:
    CWnd* m_window = nullptr;
};

namespace qm::ui {
// Shows the part of the window's backing image on its widget; only while the
// window is painting. Used by paint DCs and the erase step.
void PresentWindowSurface(CWnd* window, const RECT& area);
}  // namespace qm::ui

// Device contexts of windows. A window on the screen has its pixels there
// between paints: while it is drawn only in its paints (the erase step and a
// CPaintDC in OnPaint) it keeps no image of its own, and each paint draws
// into a scratch image lent for that paint alone (its rectangle starts in
// the window's background colour), which the paint shows. A window not on
// the screen keeps the image of its paints.
//
// CPaintDC is made in OnPaint: it clips to the rectangle being painted.
// CClientDC and CWindowDC may be made at any time: once one draws (or reads
// pixels; measuring needs none), the window keeps an image of its own the
// size of its client area until it hides, made from what it shows (its own
// pixels under its children), so drawing acts on its real pixels. What they
// draw reaches the screen when they end, without OnPaint running over it
// (unless the window was invalidated meanwhile), so an R2_NOT frame drawn
// twice leaves the window as it was. A CPaintDC made outside a paint draws
// on that image too. A window has no separate frame here, so a CWindowDC
// covers the same area as a CClientDC.
#pragma once

#include "platform/ui/dc.h"
#include "platform/win_messages.h"

class CWnd;

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* window);
    ~CWindowDC() override;
    // The window drawn on; null when it had no widget (nothing is drawn then).
    CWnd* GetWindow() const { return m_window; }

private:
    static QImage* FetchSurface(void* context);
    CWnd* m_window = nullptr;
    HWND m_handle = nullptr;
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
// Shows the part of the window's image (its own, or the one its paint
// draws in) on its widget; only while the window is painting. Used by paint
// DCs and the erase step.
void PresentWindowSurface(CWnd* window, const RECT& area);
}  // namespace qm::ui

// The full-screen calibration pattern: grey steps, fine grey deltas and
// smooth grey and colour ramps on every monitor, so that the user can set a
// monitor's brightness, contrast and gamma. The window covers the virtual
// screen, closes on a mouse button release or Esc, and deletes itself.
#pragma once

#include "controls/text_overlay.h"
#include "platform/afx.h"
#include "platform/ui/wnd.h"

class CDC;

class COSPMonitorTestPatternWnd : public CWnd {
public:
    // Always made with new: the window deletes itself after its last message.
    explicit COSPMonitorTestPatternWnd(const char* title = nullptr);
    ~COSPMonitorTestPatternWnd() override;

    // Registers the window class and shows the pattern as a popup over the
    // screen rectangle. FALSE when the window cannot be made; the object
    // then deletes itself as well (unless it already had a window).
    BOOL CreateOverScreen(const CRect& screen);

    CString m_title;  // shown top-centre
    COCTRLPTextOverlay m_overlay;
    // What is left of the monitor below the bands drawn so far.
    CRect m_band;
    int m_textRowHeight = 0;
    int m_gapHeight = 0;
    int m_rampHeight = 0;
    int m_bandHeight = 0;

    // A null clip rectangle draws everything.
    virtual void DrawMonitor(CDC* dc, const CRect* clip, const CRect& monitor);
    virtual void DrawAllMonitors(CDC* dc, const CRect* clip);
    // Each band takes the running band's width and moves its top down.
    virtual void DrawTextRow(CDC* dc, const CString& text);
    virtual void DrawGrayRampBand(CDC* dc);
    virtual void DrawColorRampBand(CDC* dc);
    virtual void DrawStepRampBand(CDC* dc, int cells);
    virtual void AdvanceGap();
    virtual void DrawDeltaRampBand(CDC* dc, int cells, double factor);
    virtual void DrawGrayRamp(CDC* dc, const CRect& band);
    virtual void DrawColorRamp(CDC* dc, const CRect& band);
    virtual void DrawStepRamp(CDC* dc, const CRect& band, int cells);
    virtual void DrawDeltaRamp(CDC* dc, const CRect& band, int cells, double factor);
    virtual void Close();
    void OnPaint() override;

protected:
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void PostNcDestroy() override;

private:
    void ScheduleDeletion();
    bool m_deletionScheduled = false;
};

// Shows the pattern over the whole virtual screen (task bar included); the
// title may be null. TRUE when the window was made.
BOOL OSPShowMonitorTestPattern(const char* title);

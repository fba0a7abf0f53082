// The library's own tool tip: a bold underlined title over a wrapped text,
// a balloon whose pointer touches its tool, and texts the owner supplies at
// the moment of showing. A tip serves a list of tools (any windows); the
// owner relays its mouse and click messages through RelayEvent (from its
// PreTranslateMessage), and the tip tracks the tool under the mouse itself.
//
// At most one tool is tracked in the whole program at a time: moving onto
// a tool of another tip hides the first tip.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx.h"
#include "platform/ui/wnd.h"

class CFont;
class CRgn;
class COCTRLPToolTip;

// Sent to the owner before a tool with kAskOwner shows (wParam: the request).
constexpr UINT OCTRLP_TOOLTIP_GETTEXT = WM_USER + 31;
// Posted when the mouse enters and leaves the current tool (wParam: the
// mouse message's wParam, lParam: the screen point, x low and y high).
constexpr UINT OCTRLP_TOOLTIP_ENTER = WM_USER + 41;
constexpr UINT OCTRLP_TOOLTIP_LEAVE = WM_USER + 42;

class COCTRLPToolItem {
public:
    // Flags.
    static constexpr UINT kAskOwner = 1;
    static constexpr UINT kTwoPart = 2;
    static constexpr UINT kBalloon = 4;
    // Sides of a balloon.
    enum : short { kAbove = 1, kLeft = 2, kBelow = 3, kRight = 4 };

    ~COCTRLPToolItem();

    CWnd* toolWindow = nullptr;
    COCTRLPToolTip* tip = nullptr;
    CString title;
    CString text;
    CRect tipRect;  // the body's size, then its place on the screen
    UINT flags = 0;
    UINT callerValue = 0;
    short side = kRight;
    CPoint anchor;  // screen point the balloon's pointer touches
    CFont* titleFont = nullptr;  // not owned
    CFont* textFont = nullptr;   // not owned

    // While the mouse is over the tool the tip watches the tool's mouse
    // moves outside it (in place of replacing its window procedure).
    struct Hook;
    std::unique_ptr<Hook> hook;
};

// What the owner may supply; the tip zeroes it before it asks.
struct _OCTRLPToolTipTextRequest {
    // Members supplied.
    static constexpr UINT kTitle = 1, kText = 2, kPosition = 4, kSize = 8, kAnchor = 16;
    UINT mask = 0;
    UINT keepAnchor = 0;  // non-zero: the anchor is not taken
    UINT show = 0;        // 0 suppresses this showing
    CString title;
    CString text;
    int x = 0, y = 0;  // screen
    int width = 0, height = 0;
    int anchorX = 0, anchorY = 0;  // screen
    const COCTRLPToolItem* tool = nullptr;  // the tool that is about to show
};

class COCTRLPToolTip : public CWnd {
public:
    static constexpr UINT kTimersOff = 1;
    static constexpr UINT kShowWhileInactive = 2;

    COCTRLPToolTip();
    ~COCTRLPToolTip() override;

    BOOL Create(CWnd* owner, UINT createFlags);
    BOOL CreateFonts();
    COCTRLPToolItem* AddTool(CWnd* toolWindow, UINT toolFlags, UINT callerValue);
    void SetDelay(UINT ms) { showDelay = ms; }
    void SetTextFont(CFont* font);
    void SetTitleFont(CFont* font);
    void RelayEvent(const MSG* msg);
    // A rectangle (screen) shows the tip there as it is; null lays it out.
    void Show(const RECT* rect);
    void Hide();

    // The tool tracked in the whole program, or null.
    static COCTRLPToolItem* GetCurrentTool() { return s_currentTool; }
    COCTRLPToolItem* FindTool(CPoint screen) const;
    // 1 inside the current tool, 0 outside.
    int TrackMouse(WPARAM wParam, int x, int y);

    CWnd* owner = nullptr;
    CWnd* mainWindow = nullptr;
    std::vector<std::unique_ptr<COCTRLPToolItem>> tools;
    CRect toolRect;  // screen
    CWnd* windowUnderMouse = nullptr;
    HWND previousCapture = nullptr;
    UINT showDelay = 1000;
    UINT showDuration = 5000;
    BOOL timersOn = TRUE;
    BOOL showWhileInactive = FALSE;
    BOOL shown = FALSE;
    CRect tipRect;  // screen: body and pointer
    std::unique_ptr<CRgn> region;  // window coordinates
    std::unique_ptr<CFont> textFont;
    std::unique_ptr<CFont> titleFont;
    COLORREF backgroundColor;
    int usedSide = 0;  // side of the last balloon layout, 0 for a plain tip

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    BOOL Layout();
    int FitToScreen(COCTRLPToolItem& tool);
    void BuildRegion(const COCTRLPToolItem& tool, int side);
    void DrawTip(CDC* dc);
    void RestoreCapture();
    static void ReplaceProcedure(COCTRLPToolItem& tool);
    static void RestoreProcedure(COCTRLPToolItem& tool);
    friend struct COCTRLPToolItem::Hook;

    static COCTRLPToolItem* s_currentTool;
};

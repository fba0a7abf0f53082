// A tracking tool tip: a small top-level window that shows the text of one
// registered tool where its owner puts it (TTM_TRACKPOSITION), as the
// common controls' tracking tool tip does.
#pragma once

#include <vector>

#include "platform/afx.h"
#include "platform/ui/wnd.h"

struct tagOSPToolInfo {
    HWND window;  // the control the tool explains
    UINT_PTR id;
    CRect rect;   // in the control's client coordinates
    CString text;
};

class COSPToolTipCtrl : public CWnd {
public:
    // Hidden until a tool is activated.
    BOOL Create(CWnd* owner);
    // A tool for the control (its client area when no rectangle is given).
    BOOL AddTool(CWnd* control, const char* text, const RECT* rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd* control, UINT_PTR id = 0);
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    BOOL GetToolInfo(tagOSPToolInfo& info, CWnd* control, UINT_PTR id = 0) const;
    // The tool being tracked (TTM_GETCURRENTTOOL); FALSE when none is.
    BOOL GetCurrentTool(tagOSPToolInfo* info) const;
    // Shows (or hides) the tip with the tool's text.
    void TrackActivate(BOOL activate, CWnd* control, UINT_PTR id = 0);
    // Replaces the tool's text (TTM_UPDATETIPTEXT); a tip showing it is
    // sized to the new text and repainted.
    void UpdateTipText(const char* text, CWnd* control, UINT_PTR id = 0);
    // Puts the tip's top-left corner at the screen point.
    void TrackPosition(int x, int y);

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

private:
    const tagOSPToolInfo* Find(HWND window, UINT_PTR id) const;

    std::vector<tagOSPToolInfo> m_tools;
    int m_current = -1;
};

// Moves the tip to (x + 10, y - 20).
void OSPTrackToolTip(COSPToolTipCtrl* tip, int x, int y);
void OSPTrackToolTipAtCursor(COSPToolTipCtrl* tip);
// Next to the anchor control: below it (or above it first), else to its
// right or left, fitted to the screen; at the mouse without an anchor. With
// a text, the tip's height is that text's height.
void OSPPositionToolTip(COSPToolTipCtrl* tip, CWnd* anchor, BOOL aboveFirst, int x, int y, const char* text);

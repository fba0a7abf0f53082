// CToolTipCtrl: the common controls' tool tip. Tools are windows (or
// rectangles of a window's client area); the owner relays its mouse
// messages through RelayEvent (from PreTranslateMessage), and after the
// initial delay over a tool the tip shows that tool's text below the mouse,
// hiding again after the pop-up time, on a click, or when the mouse leaves
// the tool. A tool with callback text asks for it each time it shows:
// WM_NOTIFY with TTN_GETDISPINFO (an NMTTDISPINFO) to the tool's owner.
#pragma once

#include <vector>

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

struct MSG;

// Tool tip styles.
constexpr DWORD TTS_ALWAYSTIP = 0x01;  // also while the tool's window is inactive
constexpr DWORD TTS_NOPREFIX = 0x02;   // keep ampersands as they are
constexpr DWORD TTS_BALLOON = 0x40;

// Notifications (to the tool's owner, hwndFrom the tip).
constexpr UINT TTN_FIRST = 0u - 520u;
constexpr UINT TTN_GETDISPINFO = TTN_FIRST - 0;
constexpr UINT TTN_NEEDTEXT = TTN_GETDISPINFO;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

// The tool's text comes from TTN_GETDISPINFO.
#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))

// Tool flags: the tool's id is its window's handle (the whole window is the tool).
constexpr UINT TTF_IDISHWND = 0x0001;

// SetDelayTime's durations.
constexpr DWORD TTDT_AUTOMATIC = 0;
constexpr DWORD TTDT_RESHOW = 1;
constexpr DWORD TTDT_AUTOPOP = 2;
constexpr DWORD TTDT_INITIAL = 3;

struct NMTTDISPINFO {
    NMHDR hdr;         // idFrom: the tool's id (its window handle for TTF_IDISHWND tools)
    LPSTR lpszText;    // the answer: a text of the owner's, or null to use szText
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;       // TTF_IDISHWND for window tools
    LPARAM lParam;
};
using LPNMTTDISPINFO = NMTTDISPINFO*;

class CToolTipCtrl : public CWnd {
public:
    static constexpr UINT_PTR kShowTimer = 1;
    static constexpr UINT_PTR kPopTimer = 2;

    // A hidden tip owned by the parent's window; style: TTS_ bits.
    BOOL Create(CWnd* parent, DWORD style = 0);
    // Without a rectangle and id the whole window is the tool (its id is the
    // window's handle and its owner the window's parent); otherwise the
    // rectangle (the window's client coordinates, null: the client area) of
    // the window with that id. Text LPSTR_TEXTCALLBACK asks the owner. FALSE
    // without a tip or window.
    BOOL AddTool(CWnd* window, LPCTSTR text = LPSTR_TEXTCALLBACK, LPCRECT toolRect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* window, UINT_PTR toolId = 0);
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    void UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR toolId = 0);
    // Mouse messages (client coordinates of msg->hwnd) of the owner's windows.
    void RelayEvent(const MSG* msg);
    // An inactive tip shows nothing and hides what it shows.
    void Activate(BOOL activate);
    // Wraps longer texts at this width in pixels; -1: no limit. The previous width.
    int SetMaxTipWidth(int width);
    int GetMaxTipWidth() const { return m_maxWidth; }
    void SetDelayTime(DWORD duration, int milliseconds);
    int GetDelayTime(DWORD duration) const;
    // Hides the tip now.
    void Pop();
    BOOL IsShown() const { return m_shown; }
    // The text shown (with prefixes resolved), empty while hidden.
    CString GetShownText() const { return m_shown ? m_shownText : CString(); }

protected:
    void OnTimer(UINT_PTR id) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    struct Tool {
        HWND window;  // the tool's window
        HWND owner;   // where TTN_GETDISPINFO goes
        UINT_PTR id;
        bool wholeWindow;
        bool hasRect;
        CRect rect;
        bool callback;
        CString text;
    };
    int FindTool(HWND window, CPoint client) const;
    int FindTool(HWND window, UINT_PTR toolId) const;
    CString TextOf(const Tool& tool);
    void ShowCurrent();

    std::vector<Tool> m_tools;
    int m_current = -1;
    bool m_active = true;
    bool m_shown = false;
    bool m_clicked = false;  // a click over the current tool: no tip until it is left
    int m_maxWidth = -1;
    int m_initial = 500;
    int m_autopop = 5000;
    int m_reshow = 100;
    POINT m_lastScreen{0, 0};
    CString m_shownText;
};

// CWnd: the window class the rest of the system derives from. Each window
// owns one Qt widget; Qt events arrive as Windows messages through
// WindowProc and reach the named virtual handlers below, so a class can
// override either the handler or WindowProc, as with MFC.
//
// Every window lives on the UI thread (the thread that made the
// application). Other threads reach it only through PostMessage and
// SendMessage with its handle.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/afx.h"
#include "platform/ui/win_messages.h"

class QWidget;
class CDC;
class CScrollBar;
class CCmdUI;
class CMenu;
class CRgn;
class CFont;
struct MSG;

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The handle of the window, null before Create and after DestroyWindow.
    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }  // NOLINT: implicit as in MFC

    // The window object of a live handle, null for a null, destroyed or
    // unknown handle.
    static CWnd* FromHandle(HWND window);
    static CWnd* FromHandlePermanent(HWND window) { return FromHandle(window); }

    // Creation. The class name is kept for GetClassName only (classes are
    // registered by name, see window_class.h). A WS_CHILD window goes inside
    // its parent; any other window is top level (a parent makes it owned).
    // OnCreate returning -1 fails the creation.
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, void* createParam = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, LPVOID createParam = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU idOrMenu, LPVOID createParam = nullptr);
    // Sends WM_DESTROY to the window and then to its children, removes the
    // handle, then calls PostNcDestroy (where self-owning windows delete
    // themselves). TRUE when there was a window. Safe from the window's own
    // handlers: the window is hidden and its handle gone at once; while a
    // message is being handled its widget is deleted later, from the event
    // loop, and the layer touches no window deleted by a handler it called.
    virtual BOOL DestroyWindow();
    CString GetClassName() const { return m_className; }
    // Called by CreateEx (and the standard controls' Create) before the
    // window is made: the class may change the style, rectangle, text or
    // class name in place; FALSE stops the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);

    // Taking over a placeholder (dialogs build their contents in code, so a
    // control class cannot be named in a template): this object becomes the
    // window in the placeholder's place, with its id, rectangle, style,
    // extended style, text, z-order place and focus, and the placeholder
    // window goes (the placeholder object stays, without a window). The new
    // window has a handle of its own and is made by CreateInPlaceOf, without
    // PreCreateWindow; PreSubclassWindow runs last. FALSE, with nothing
    // changed, when this object already has a window, or the handle names
    // no live window of ours (or this one).
    BOOL SubclassWindow(HWND window);
    // SubclassWindow on the parent's child with that id.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // A class's last word once it has taken over a placeholder.
    virtual void PreSubclassWindow();

    // Tree and control ids.
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetTopLevelParent() const;
    int GetDlgCtrlID() const { return static_cast<int>(m_controlId); }
    int SetDlgCtrlID(int id);
    // The nearest child (searching children before grandchildren) with that id.
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* child) const;
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemText(int id, LPCTSTR text);
    // Children in z-order, top first: creation order until SetWindowPos
    // moves one (window_list.h has the z-order walks).
    std::vector<CWnd*> GetChildren() const;
    BOOL IsChild(const CWnd* window) const;

    // Messages. SendMessage runs WindowProc now (from another thread: on the
    // UI thread while the caller waits). PostMessage queues the message for
    // the UI thread; messages are handled in the order posted, from any
    // thread.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Sends the message to every child (and their children when deep).
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Calls the named handler for the message (or a mapped handler); FALSE
    // when there is none and default processing should run.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // The message map's entries for messages without a named handler
    // (ON_MESSAGE, ON_REGISTERED_MESSAGE), commands (ON_COMMAND, WM_COMMAND
    // with that id from a menu, accelerator or control) and control
    // notifications (ON_CONTROL / ON_NOTIFY: code from the control with that id).
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
    void MapMessage(UINT message, MessageHandler handler);
    void MapCommand(UINT id, std::function<void()> handler);
    void MapControl(UINT code, UINT id, std::function<void()> handler);
    void MapNotify(UINT code, UINT id, std::function<void(NMHDR*, LRESULT*)> handler);
    // Reflected notifications (ON_CONTROL_REFLECT_EX, ON_NOTIFY_REFLECT_EX):
    // the control's own handler for a WM_COMMAND code or WM_NOTIFY code its
    // parent receives from it. The handler runs first; returning TRUE keeps
    // the notification from the parent, FALSE lets the parent's map see it
    // too.
    void MapReflect(UINT code, std::function<BOOL()> handler);
    void MapNotifyReflect(UINT code, std::function<BOOL(NMHDR*, LRESULT*)> handler);
    // ON_UPDATE_COMMAND_UI: sets a menu item's state before its menu shows.
    void MapUpdateCommandUI(UINT id, std::function<void(CCmdUI*)> handler);
    // Runs the update handler for the item; FALSE when there is none.
    BOOL RunUpdateCommandUI(CCmdUI* cmdUI);
    // Whether the message map has a command entry (MapCommand) for the id.
    BOOL HasCommandHandler(UINT id) const { return m_commandMap.count({0u, id}) != 0; }

    // Named handlers, called from the matching message.
    virtual int OnCreate(LPCREATESTRUCT createStruct);
    virtual void OnDestroy();
    virtual void PostNcDestroy();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnSizing(UINT side, LPRECT rect);
    virtual void OnMove(int x, int y);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    virtual void OnMButtonDblClk(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
    virtual void OnMouseLeave();
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnSetFocus(CWnd* oldWindow);
    virtual void OnKillFocus(CWnd* newWindow);
    virtual void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    virtual void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnClose();
    // WM_ENABLE, sent when EnableWindow changes the window's state.
    virtual void OnEnable(BOOL enable);
    // WM_SETCURSOR, sent before each mouse message of real input (hit test
    // HTCLIENT, the mouse message in the high word). SetCursor called here
    // sets the window's own cursor. Default: the class cursor, when the
    // window's class has one; TRUE stops further processing.
    virtual BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    // Message reflection: a parent offers a child's notification
    // (WM_DRAWITEM, WM_COMMAND, WM_NOTIFY) to the child first; TRUE when the
    // child handled it. Default: the reflection maps above.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // WM_CAPTURECHANGED: the window lost the mouse capture (to the window
    // given, null when it was released).
    virtual void OnCaptureChanged(CWnd* window);
    // Default: runs the command-UI handlers for the popup's items.
    virtual void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    // WM_COMMAND: low word the id, high word the notification code, lParam
    // the control's handle. TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY: lParam points at an NMHDR (or a record starting with one).
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Timers: WM_TIMER with the id every elapse milliseconds until killed;
    // setting an existing id restarts it. 0 when there is no window.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void (*proc)(HWND, UINT, UINT_PTR, DWORD) = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // State.
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowText(LPTSTR buffer, int size) const;
    int GetWindowTextLength() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    // WM_SETICON / WM_GETICON: the big (caption, task switcher) or small icon
    // of a top-level window; the window shows the big one, else the small one.
    // The icon stays the caller's. SetIcon returns the icon it replaces.
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    // WM_SETFONT / WM_GETFONT: the font the window's text is shown in (its
    // children that have no font of their own follow it). The font object
    // stays the caller's and must outlive its use; GetFont gives null while
    // the window shows the system font.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    // The smallest size (window rectangle, frame included) the user can drag a
    // top-level window to; 0, 0 takes the limit away. The window's WM_SIZING
    // handler may still change what a drag proposes.
    void SetMinimumTrackSize(int width, int height);
    // The top-level window of ours that is active; null when another
    // program's window (or none) is.
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();
    void BringWindowToTop();
    void SetRedraw(BOOL redraw = TRUE);

    // Styles: the visible and disabled bits follow the window's real state.
    DWORD GetStyle() const;
    DWORD GetExStyle() const { return m_exStyle; }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

    // Geometry: window rectangles in screen coordinates, client rectangles
    // from 0, 0 (without the window's own scroll bars). MoveWindow and
    // SetWindowPos take parent client coordinates for child windows; for a
    // top-level window they take the window rectangle, frame included, as
    // GetWindowRect gives it.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    // Unless SWP_NOZORDER, the window goes right below insert-after (a
    // sibling; null: to the top). Moving a child also makes the parent's Tab
    // order follow the children's new z-order. HWND_BOTTOM and the topmost
    // values go through the handle form below.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);

    // The window's own scroll bars (WS_HSCROLL/WS_VSCROLL, SB_HORZ/SB_VERT):
    // they sit inside the window along the right and bottom edges, outside
    // the client rectangle. Their actions reach the window as WM_HSCROLL /
    // WM_VSCROLL with no control; the window moves the thumb itself.
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) const;
    int SetScrollPos(int bar, int position, BOOL redraw = TRUE);  // the old position
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minimum, int maximum, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* minimum, int* maximum) const;
    // The largest position: maximum - page + 1 (never below the minimum).
    int GetScrollLimit(int bar) const;
    BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH);
    // Showing or hiding a bar sets or clears its style bit.
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    // A separate scroll bar control standing in for the window's own; none here.
    virtual CScrollBar* GetScrollBarCtrl(int bar) const;
    // Moves the client area's pixels (and, without a rectangle, the child
    // windows) by dx, dy; the uncovered part is repainted.
    void ScrollWindow(int dx, int dy, LPCRECT rect = nullptr, LPCRECT clip = nullptr);

    // Painting: Invalidate schedules OnEraseBkgnd/OnPaint; UpdateWindow runs
    // a pending paint now. ValidateRect has nothing to take back (see there):
    // a paint runs once and redraws what the window shows.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT update = nullptr, void* region = nullptr, UINT flags = RDW_INVALIDATE | RDW_ERASE);

    // The window region (window coordinates): the window shows, paints and
    // takes the mouse only inside it; null gives the whole window back. The
    // window keeps its own copy, so the region object stays the caller's.
    // Non-zero on success.
    int SetWindowRgn(const CRgn* region, BOOL redraw = TRUE);
    // Copies the window region into a created region; ERROR (0) without one.
    int GetWindowRgn(CRgn* region) const;

    // Mouse and keyboard messages of real input reach PreTranslateMessage
    // of the window they are for, then of each parent up to its top-level
    // window, before they are handled; TRUE from one of them swallows the
    // message (as an owner that relays input to its tool tips may). The
    // message's point is in screen coordinates.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // Mouse capture.
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // The seam to the drawing half: the widget this window paints on and,
    // while OnEraseBkgnd/OnPaint run from a paint event (IsInPaint), the
    // rectangle being painted (client coordinates). A QPainter may be opened
    // on GetWidget() only while IsInPaint; device contexts are made from these.
    QWidget* GetWidget() const { return m_widget; }
    BOOL IsInPaint() const { return m_inPaint; }
    CRect GetPaintRect() const { return m_paintRect; }

    // For the wrappers of standard controls: makes this window over an
    // existing Qt widget (taken over), with the given parent, id and style.
    BOOL CreateOverWidget(QWidget* widget, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                          LPCTSTR className = "");

    // Called from the Qt side; not for the window's users.
    struct Internals;
    Internals* internals() const { return m_internals.get(); }
    // Makes this object the stand-in of a window of the copy of the layer
    // that made the application, when this copy is its guest (an owner for
    // this copy's dialogs); the widget stays the host's. Null and null
    // make it stand for nothing again.
    void StandForHostWindow(HWND handle, QWidget* widget);

protected:
    // Makes this window for SubclassWindow from the placeholder's values
    // (position and size in the parent's client coordinates). The standard
    // controls make their own kind of window; the default is CreateEx.
    virtual BOOL CreateInPlaceOf(const CREATESTRUCT& cs);
    // For a class that handles a standard control's mouse messages itself
    // (as a class whose handlers do not call the default): the control's own
    // reaction to the mouse (a Qt button's click, a box's toggle) is skipped.
    void SetOwnMouseInput(BOOL own);
    // Default processing of the message being handled now (MFC's Default).
    LRESULT Default();
    // Runs the message map entries for WM_COMMAND/WM_NOTIFY; TRUE when one ran.
    BOOL RunCommandMap(UINT id, UINT code);
    BOOL RunNotifyMap(NMHDR* header, LRESULT* result);

private:
    friend struct Internals;
    BOOL FinishCreate(QWidget* widget, DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
                      const RECT& rect, CWnd* parent, UINT id, LPVOID createParam);
    void DestroyTree();
    void ReleaseWidget();
    // Set while SubclassWindow makes the window: PreCreateWindow is skipped.
    bool m_subclassing = false;

    QWidget* m_widget = nullptr;
    std::unique_ptr<Internals> m_internals;
    CString m_className;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    UINT m_controlId = 0;
    BOOL m_inPaint = FALSE;
    CRect m_paintRect;
    std::map<UINT, MessageHandler> m_messageMap;
    std::map<std::pair<UINT, UINT>, std::function<void()>> m_commandMap;  // (code, id)
    std::map<std::pair<UINT, UINT>, std::function<void(NMHDR*, LRESULT*)>> m_notifyMap;
    std::map<UINT, std::function<void(CCmdUI*)>> m_updateMap;
    std::map<UINT, std::function<BOOL()>> m_reflectMap;
    std::map<UINT, std::function<BOOL(NMHDR*, LRESULT*)>> m_notifyReflectMap;
};

// SetWindowPos on a handle. Insert-after: HWND_TOP, HWND_BOTTOM (which
// also ends topmost), HWND_TOPMOST / HWND_NOTOPMOST (into or out of the band
// of WS_EX_TOPMOST windows above all others; for a child the same as the
// top) or a sibling to go right below. FALSE, with nothing changed, for a
// window or insert-after that is no live window (a sibling) of ours.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ReleaseCapture();
// TME_LEAVE: the window gets one WM_MOUSELEAVE when the mouse next leaves it
// (TME_CANCEL takes the request back). Hover tracking is not offered.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);

namespace qm::platform::ui {
// WM_GETTEXT's copy: at most size − 1 bytes of the UTF-8 text and a NUL, cut
// at a character boundary, never inside a sequence. Returns the bytes copied
// (0, buffer untouched, for a null buffer or size 0).
size_t CopyTextToBuffer(const char* text, size_t length, char* buffer, size_t size);
// The drawing half supplies the device context that OnEraseBkgnd receives
// during a paint (WM_ERASEBKGND's wParam); without one it receives null.
using EraseDCFactory = CDC* (*)(CWnd* window);
using EraseDCRelease = void (*)(CDC* dc);
void SetEraseDCFactory(EraseDCFactory make, EraseDCRelease release);
}  // namespace qm::platform::ui

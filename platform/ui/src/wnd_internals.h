// What a CWnd keeps on the Qt side (private).
#pragma once

#include <QObject>
#include <QRegion>
#include <QPointer>
#include <QMouseEvent>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/wnd.h"

class QScrollBar;
class QTimer;

// Turns the widget's Qt events into the window's messages and keeps the
// window's Qt-side state.
struct CWnd::Internals : public QObject {
    explicit Internals(CWnd* owner) : window(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

    CWnd* window;
    QPointer<QWidget> widget;
    // False once the window object is deleted. A handler may delete its own
    // window (PostNcDestroy's `delete this`), so code that called it keeps a
    // copy and checks it before touching the window again.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // Set while DestroyWindow runs: a second DestroyWindow from a WM_DESTROY
    // handler has nothing left to do.
    bool destroying = false;
    CWnd* parent = nullptr;
    // In z-order, top first; new children go to the bottom.
    std::vector<CWnd*> children;
    std::map<UINT_PTR, QTimer*> timers;
    // Set by DefWindowProc(WM_PAINT): Qt paints the widget itself.
    bool defaultPaint = false;
    // Geometry changes made through the window's own calls, not by the user.
    int programmaticResize = 0;
    bool trackLeave = false;
    // The window's class handles the mouse alone (SetOwnMouseInput).
    bool ownMouse = false;
    // Set while the window is shown without being activated: it keeps its
    // place in the z-order.
    int showWithoutActivation = 0;
    // A top-level window sized while hidden, before its frame was known: the
    // frame comes out of the client area when it shows.
    bool fitFrameOnShow = false;
    bool redraw = true;
    // A procedure that runs the window instead of its WindowProc: the class
    // procedure of a procedure window, or one set through GWLP_WNDPROC.
    LRESULT (*procedure)(HWND, UINT, WPARAM, LPARAM) = nullptr;
    // The window's extra bytes (its class's cbWndExtra, DLGWINDOWEXTRA for a
    // dialog of the dialog manager).
    std::vector<unsigned char> extraBytes;
    // The window hears WM_NCCREATE before WM_CREATE and WM_NCDESTROY last, as
    // procedure windows do (the layer's own classes never needed them).
    bool ncMessages = false;
    // WM_SETICON's icons (ICON_SMALL, ICON_BIG) and WM_SETFONT's font; not owned.
    HICON icons[2] = {nullptr, nullptr};
    void* font = nullptr;  // HFONT
    // SetMinimumTrackSize's window size, applied again once the frame is known.
    QSize minimumTrack;
    // Window-DC drawing waiting to be shown without running OnPaint, and
    // whether a paint that must run OnPaint is pending (every window starts
    // with one).
    QRegion presentOnly;
    bool paintPending = true;
    // WM_ERASEBKGND of a paint is being handled: as BeginPaint validates the
    // update region after the erase, an invalidation made there asks for no
    // further paint (many windows invalidate in their erase handler).
    bool erasing = false;
    // The message being handled, for CWnd::Default.
    struct Current {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Current> current;

    // The window's own scroll bars, made when first needed.
    struct Bar {
        QScrollBar* widget = nullptr;
        int minimum = 0;
        int maximum = 100;  // Windows' default range
        UINT page = 0;
        int position = 0;
        bool enabled = true;
    };
    Bar bars[2];
    // Places the own bars along the edges; their thickness leaves the client area.
    void LayoutBars();
    void SyncBar(int which);
    int BarThickness() const;
};

// Plain window widget: the background is the window colour.
class WndWidget : public QWidget {
public:
    explicit WndWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
    {
        setAutoFillBackground(true);
        // Windows reports every move over a window, buttons down or not.
        setMouseTracking(true);
    }

protected:
    // A window's mouse messages are its own: Qt would otherwise hand an
    // event the widget ignored on to the parent, which then got the click
    // (or move) a second time as if it were its own.
    void mousePressEvent(QMouseEvent* event) override { AcceptEvent(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { AcceptEvent(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { AcceptEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override { AcceptEvent(event); }

private:
    static void AcceptEvent(QEvent* event) { event->accept(); }
};

namespace qm::platform::ui::detail {

// Counts the window messages being handled on the UI thread. While one is,
// some Qt event may still be running on a widget, so a destroyed window's
// widget is deleted from the event loop instead of at once.
class DispatchScope {
public:
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
    static bool Active();
};

// DefWindowProc for WM_SETICON, WM_GETICON, WM_SETFONT and WM_GETFONT;
// false for other messages.
bool DefaultIconAndFont(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Sets the widget's minimum size from the window's minimum track size.
void ApplyMinimumTrackSize(CWnd* window);

// The object name of a window's backing image (dc_window.cpp), a child of
// its widget.
inline constexpr char kWindowSurfaceName[] = "qm_gdi_surface";

// The widget property holding the handle of the window that owns the widget.
inline constexpr char kWindowHandleProperty[] = "qmWindowHandle";

// The top-level list (window_list.cpp). A window is top level unless it is
// a child window with a parent.
bool IsTopLevel(const CWnd* window);
void AddTopLevel(CWnd* window);
void RemoveTopLevel(CWnd* window);
// Activation or raising: to the top of its band (topmost windows stay above
// the others), with the windows it owns kept right above it.
void BringToFront(CWnd* window);
// SetWindowPos's z-order move: HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
// HWND_NOTOPMOST or a sibling to go right below. Qt's stacking follows, and
// for children the Tab order of the parent follows the new order. FALSE when
// insert-after is neither a special value nor a live sibling.
bool MoveInZOrder(CWnd* window, HWND insertAfter);

// Offers an input message of a real event to PreTranslateMessage of the
// window and its parents up to its top-level window (wnd_pretranslate.cpp);
// true when one of them swallowed it or the window is gone. Enter, Esc and
// Tab inside a dialog start at the dialog unless the window asks for them.
bool PreTranslateInput(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam);
// True when the window of msg answers WM_GETDLGCODE for the key of msg with
// DLGC_WANTALLKEYS (DLGC_WANTMESSAGE), or DLGC_WANTTAB for Tab: it keeps
// the key from the dialog's keyboard handling.
bool ControlWantsDialogKey(const MSG& msg);
// Shows the window's backing image over the area with the next paint, without
// OnPaint unless the window was invalidated meanwhile (drawing of window DCs).
void RequestPresent(CWnd* window, const QRect& area);
// A paint that runs OnPaint is due (invalidation, resizing).
void NotePaintPending(CWnd* window);
// Runs the window's erase step and OnPaint over the area at once (into a
// throwaway picture; what the window draws goes into its kept image), so
// that the image gets the window's own pixels there.
void PaintOwnPixels(CWnd* window, const QRegion& area);

// WM_SETCURSOR around a mouse message of real input; while it is handled,
// SetCursor sets the window's own cursor (wnd_cursor.cpp). True when the
// window is gone.
bool SendSetCursor(CWnd* window, UINT mouseMessage);
// The default of WM_SETCURSOR: the window takes its class's cursor; FALSE.
LRESULT SetClassCursor(CWnd* window);
// The widget whose cursor SetCursor sets while a WM_SETCURSOR is handled, or null.
QWidget* CursorTarget();
// The live window that owns the widget, or null.
CWnd* WindowOfWidget(QWidget* widget);

}  // namespace qm::platform::ui::detail

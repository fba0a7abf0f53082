/*
 * Gives a Qt widget the life and the message flow of a Win32-style window. CreateEx and
 * CreateOverWidget prepare a widget and hand it to FinishCreate, which registers a handle, links
 * the window to its parent and sends the creation messages; DestroyTree takes these steps back. A
 * message enters through SendMessage and goes to the window's own procedure if it has one,
 * otherwise to WindowProc, where OnWndMsg tries the message map, then the On... handlers, whose
 * defaults lead through Default to DefWindowProc. Handlers may destroy or delete windows while
 * they run, so code that goes on after a send checks a shared alive flag or looks the handle up
 * again.
 */
#include "platform/ui/wnd.h"
#include "platform/ui/window_map.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/owner_draw_items.h"

#include <QApplication>
#include <QDateTime>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

#include "control_support.h"
#include "platform/ui/menu.h"
#include "message_queue.h"
#include "platform/ui/ui_application.h"
#include "platform/win_error.h"
#include "wnd_internals.h"

namespace detail = qm::platform::ui::detail;

namespace {

// Each coordinate keeps its low 16 bits, x in the low word and y in the high one: (-5, 10) becomes
// 0x000AFFFB. Values outside -32768..32767 wrap.
LPARAM PackPoint(int x, int y)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// The cast to SHORT brings the sign back before widening: the low word 0xFFFB reads as -5, where a
// plain LOWORD would give 65531.
CPoint UnpackPoint(LPARAM l)
{
    return CPoint(static_cast<SHORT>(LOWORD(l)), static_cast<SHORT>(HIWORD(l)));
}

// How many message handlers or timer procedures are running inside each other. ReleaseWidget reads
// it to choose between deleting a widget at once and leaving it to the event loop.
int g_dispatchDepth = 0;  // UI thread only

// The live windows among the given ones, as handles: a handler run for one
// of them may destroy or delete the others.
std::vector<HWND> HandlesOf(const std::vector<CWnd*>& windows)
{
    std::vector<HWND> handles;
    handles.reserve(windows.size());
    for (CWnd* w : windows)
        if (w->GetSafeHwnd())
            handles.push_back(w->GetSafeHwnd());
    return handles;
}

}  // namespace

// A count and not a flag, because handlers send messages themselves: a nested send raises it to 2,
// and its end leaves 1, so the outer handler still counts as running.
detail::DispatchScope::DispatchScope()
{
    ++g_dispatchDepth;
}

detail::DispatchScope::~DispatchScope()
{
    --g_dispatchDepth;
}

bool detail::DispatchScope::Active()
{
    return g_dispatchDepth > 0;
}

CWnd::CWnd() : m_internals(std::make_unique<Internals>(this)) {}

CWnd::~CWnd()
{
    // A window that described itself to the test map stops at once.
    qm::platform::ui::UnregisterWindowMapSource(this);
    // Inside this destructor virtual calls reach CWnd's own versions, since the derived part of
    // the object is gone already. A class that needs its own overrides to run must be destroyed
    // with DestroyWindow before it is deleted. If a destruction is under way already, the call
    // returns FALSE and does nothing.
    if (m_hWnd)
        DestroyWindow();
    *m_internals->alive = false;
    // Callers further up the stack hold their own share of the alive flag, so they can still read
    // false from it after the internals are gone. That is why it is set before this reset.
    m_internals.reset();
}

CWnd* CWnd::FromHandle(HWND window)
{
    return detail::LookUpWindow(window);
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* createParam)
{
    return CreateEx(0, className, windowName, style, rect, parent, id, createParam);
}

// Turns position and size into a rectangle: x 10 with width 100 gives a right edge of 110. The
// menu argument carries the control id here, as it does for child windows in Win32.
BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID createParam)
{
    return CreateEx(exStyle, className, windowName, style, CRect(x, y, x + width, y + height), FromHandle(parent),
                    static_cast<UINT>(reinterpret_cast<uintptr_t>(idOrMenu)), createParam);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID createParam)
{
    if (m_hWnd)
        return FALSE;
    // The fields are filled by position, and the structure has height before width and y before x:
    // the rectangle (10, 20, 110, 70) gives 50, 100, 20, 10.
    CREATESTRUCT cs{createParam, nullptr, nullptr, parent ? parent->m_hWnd : nullptr, rect.bottom - rect.top,
                    rect.right - rect.left, rect.top, rect.left, static_cast<LONG>(style), windowName, className,
                    exStyle};
    if (!m_subclassing && !PreCreateWindow(cs))
        return FALSE;
    // PreCreateWindow may have changed any of these, so from here on the values come from the
    // structure and the arguments as passed no longer count. The check for a missing parent
    // follows for the same reason: the hook can add or remove WS_CHILD.
    style = static_cast<DWORD>(cs.style);
    exStyle = cs.dwExStyle;
    windowName = cs.lpszName;
    className = cs.lpszClass;
    const CRect placed(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    if ((style & WS_CHILD) && (!parent || !parent->m_hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    qm::platform::ui::EnsureApplication();
    Qt::WindowFlags flags = Qt::Widget;
    if (!(style & WS_CHILD)) {
        flags = Qt::Window;
        if (style & WS_POPUP)
            flags |= Qt::FramelessWindowHint;
        if (exStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
        if (exStyle & WS_EX_TOOLWINDOW)
            flags |= Qt::Tool;
    }
    // A top-level window gets its parent's widget as Qt parent too; the Qt::Window flag is what
    // keeps it a window of its own instead of a part inside the parent.
    auto* widget = new WndWidget(parent ? parent->m_widget : nullptr, flags);
    // WS_TABSTOP is a child's style: on a top-level window the same bit is WS_MAXIMIZEBOX.
    widget->setFocusPolicy((style & WS_CHILD) && (style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    return FinishCreate(widget, exStyle, className, windowName, style, placed, parent, id, createParam);
}

// Takes ownership of the widget in each case: when creation is refused here the widget is deleted,
// so the caller must not use or delete it after a FALSE.
BOOL CWnd::CreateOverWidget(QWidget* widget, DWORD style, const RECT& rect, CWnd* parent, UINT id, LPCTSTR className)
{
    if (m_hWnd || !widget) {
        delete widget;
        return FALSE;
    }
    // The control's kind of widget is chosen already; the class may still
    // change its style, extended style and rectangle.
    CREATESTRUCT cs{nullptr, nullptr, nullptr, parent ? parent->m_hWnd : nullptr, rect.bottom - rect.top,
                    rect.right - rect.left, rect.top, rect.left, static_cast<LONG>(style | WS_CHILD), "", className,
                    0};
    if (!m_subclassing && !PreCreateWindow(cs)) {
        delete widget;
        return FALSE;
    }
    qm::platform::ui::EnsureApplication();
    // A widget that was built with a parent stays where it is; one without would otherwise become
    // a separate window.
    if (parent && parent->m_widget && !widget->parentWidget())
        widget->setParent(parent->m_widget);
    // Every window under the mouse hears its moves, buttons up or down.
    widget->setMouseTracking(true);
    // WS_CHILD is added again because PreCreateWindow could have cleared it, and FinishCreate
    // keeps the control id only for a child.
    return FinishCreate(widget, cs.dwExStyle, className, "", static_cast<DWORD>(cs.style) | WS_CHILD,
                        CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy), parent, id, nullptr);
}

// The order matters: handle, parent link, geometry and event filter are in place before the first
// message, so OnCreate can already use the window. After FALSE the object itself may be deleted,
// so a caller must not touch it unless it knows that PostNcDestroy keeps it.
BOOL CWnd::FinishCreate(QWidget* widget, DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
                        const RECT& rect, CWnd* parent, UINT id, LPVOID createParam)
{
    m_widget = widget;
    m_internals->widget = widget;
    m_internals->destroying = false;
    m_className = className ? className : "";
    // Visibility and the enabled state are left out of the stored style because they change later
    // and the widget carries them. The local style still has both bits, for the setEnabled and
    // show calls below.
    m_style = style & ~(WS_VISIBLE | WS_DISABLED);
    m_exStyle = exStyle;
    m_controlId = (style & WS_CHILD) ? id : 0;
    m_hWnd = detail::RegisterWindow(this);
    widget->setProperty(detail::kWindowHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(m_hWnd)));
    m_internals->parent = parent;
    if (parent)
        parent->m_internals->children.push_back(this);
    if (detail::IsTopLevel(this))
        detail::AddTopLevel(this);
    // Qt may delete the widget on its own, for instance together with its parent widget. The
    // pointer is then cleared while the handle stays, so a window can have a handle and no widget,
    // and code that needs the widget must test for it. The internals as context object end the
    // connection when they go.
    QObject::connect(widget, &QObject::destroyed, m_internals.get(), [this] { m_widget = nullptr; });
    if (windowName && *windowName)
        widget->setWindowTitle(QString::fromUtf8(windowName));
    const CRect r(rect);
    ++m_internals->programmaticResize;
    // An inverted rectangle gives an empty widget: left 50 and right 20 make a width of -30, which
    // becomes 0.
    widget->setGeometry(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    --m_internals->programmaticResize;
    if (style & WS_DISABLED)
        widget->setEnabled(false);
    m_internals->LayoutBars();
    // Installed after the geometry and the bars are set, so the filter does not see events sent
    // during those calls. The first WM_SIZE is sent by hand further down.
    widget->installEventFilter(m_internals.get());

    CREATESTRUCT cs{createParam, nullptr, nullptr, parent ? parent->m_hWnd : nullptr, r.Height(), r.Width(),
                    r.top, r.left, static_cast<LONG>(style), windowName, className, exStyle};
    // OnCreate may destroy the window, and PostNcDestroy may delete it.
    const std::shared_ptr<bool> alive = m_internals->alive;
    // Sent just to windows that take the non-client messages. A zero answer refuses the creation,
    // and DefWindowProc answers TRUE, so a procedure that passes the message on lets it continue.
    if (m_internals->ncMessages && !SendMessage(WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (*alive)
            DestroyWindow();
        return FALSE;
    }
    // Two separate tests: the first tells whether the object still exists, and only then may
    // m_hWnd be read to see whether a handler destroyed the window but kept the object.
    if (!*alive || !m_hWnd)
        return FALSE;
    // A result of -1 from OnCreate cancels the creation; other values let it go on.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (*alive)
            DestroyWindow();
        return FALSE;
    }
    if (!*alive || !m_hWnd)
        return FALSE;
    // The first size message arrives before the window shows, as on Windows.
    CRect client;
    // Asked for afresh instead of taken from the rectangle, since OnCreate may have resized the
    // window.
    GetClientRect(client);
    SendMessage(WM_SIZE, SIZE_RESTORED, PackPoint(client.Width(), client.Height()));
    if (!*alive || !m_hWnd)
        return FALSE;
    // A child made without WS_VISIBLE stays hidden when its parent shows
    // later, as on Windows (Qt would show a child never hidden explicitly).
    if (style & WS_VISIBLE)
        widget->show();
    else if (style & WS_CHILD)
        widget->hide();
    return TRUE;
}

// A second call from inside the destruction, for example from an OnDestroy handler, finds the
// destroying mark and returns FALSE, so the teardown runs once. PostNcDestroy comes last because
// nothing here may touch the object after it.
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd || m_internals->destroying)
        return FALSE;
    DestroyTree();
    PostNcDestroy();  // may delete this
    return TRUE;
}

// Tears down this window and its children but leaves PostNcDestroy to the caller, since that call
// may delete the object while this method still needs it. A child is finished completely, with its
// own PostNcDestroy, before its parent loses its handle and widget.
void CWnd::DestroyTree()
{
    m_internals->destroying = true;
    // WM_DESTROY goes to the parent before its children, as on Windows.
    SendMessage(WM_DESTROY);
    // By handle: a child's handlers may destroy or delete its siblings.
    for (HWND handle : HandlesOf(m_internals->children))
        if (CWnd* child = FromHandle(handle); child && !child->m_internals->destroying) {
            child->DestroyTree();
            child->PostNcDestroy();
        }
    for (auto& [id, timer] : m_internals->timers)
        delete timer;
    m_internals->timers.clear();
    if (m_internals->parent) {
        auto& siblings = m_internals->parent->m_internals->children;
        // Taken out of the parent's list here, so the parent cannot reach a window that its owner
        // may delete right after.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_internals->parent = nullptr;
    }
    // A child still in its own DestroyWindow (its WM_DESTROY handler destroyed
    // this window) finishes without its parent.
    for (CWnd* child : m_internals->children)
        child->m_internals->parent = nullptr;
    m_internals->children.clear();
    // The last message a procedure hears, while its handle still names the
    // window (it frees what it keeps in the window's extra bytes).
    if (m_internals->ncMessages)
        SendMessage(WM_NCDESTROY);
    detail::RemoveTopLevel(this);
    detail::UnregisterWindow(m_hWnd);
    // With the handle gone, SendMessage returns 0 at once, so the hiding and deletion of the
    // widget below cause no more messages to this window. A null handle also lets the same object
    // be created again.
    m_hWnd = nullptr;
    ReleaseWidget();
    m_internals->destroying = false;
}

void CWnd::ReleaseWidget()
{
    // The members are cleared first and the widget is worked on through the local pointer, so code
    // that runs during hide or delete finds no widget here.
    QWidget* widget = m_widget;
    m_widget = nullptr;
    m_internals->widget = nullptr;
    for (auto& bar : m_internals->bars) {
        if (bar.widget)
            bar.widget->disconnect(m_internals.get());
        bar.widget = nullptr;  // goes with the widget
    }
    if (!widget)
        return;
    // From here on the widget is no window's: it sends nothing more.
    widget->removeEventFilter(m_internals.get());
    widget->disconnect(m_internals.get());
    widget->setProperty(detail::kWindowHandleProperty, QVariant());
    widget->hide();
    // A handler running now may have been called from inside one of this
    // widget's events (its own, or a child control's signal): Qt still uses
    // the widget after the handler returns, so it goes once that is over.
    if (detail::DispatchScope::Active())
        widget->deleteLater();
    else
        delete widget;
}

CWnd* CWnd::GetParent() const
{
    return m_internals->parent;
}

// Returns the previous parent, also when nothing changes because the window has no handle or
// already has that parent.
CWnd* CWnd::SetParent(CWnd* newParent)
{
    CWnd* old = m_internals->parent;
    if (!m_hWnd || newParent == old)
        return old;
    if (old) {
        auto& siblings = old->m_internals->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_internals->parent = newParent;
    if (newParent)
        newParent->m_internals->children.push_back(this);
    // Decided after the new parent is stored, so that the list of top-level windows follows the
    // new place in the tree.
    if (detail::IsTopLevel(this))
        detail::AddTopLevel(this);
    else
        detail::RemoveTopLevel(this);
    if (m_widget) {
        // Qt hides a widget when it is given another parent, so its visibility is read before and
        // restored after. The flags are passed along because the setParent without them would
        // reset the window type.
        const bool visible = m_widget->isVisible();
        const Qt::WindowFlags flags = m_widget->windowFlags();
        m_widget->setParent(newParent ? newParent->m_widget : nullptr, flags);
        if (visible)
            m_widget->show();
    }
    return old;
}

// Climbs while the current window is a child. A popup with a parent therefore returns itself,
// because it lacks WS_CHILD.
CWnd* CWnd::GetTopLevelParent() const
{
    const CWnd* w = this;
    while (w->m_internals->parent && (w->m_style & WS_CHILD))
        w = w->m_internals->parent;
    return const_cast<CWnd*>(w);
}

int CWnd::SetDlgCtrlID(int id)
{
    const int old = static_cast<int>(m_controlId);
    m_controlId = static_cast<UINT>(id);
    return old;
}

// Searches the direct children first and the deeper levels afterwards. If a panel holds a control
// 7 and this window has its own child 7, the direct child is found even when the panel comes
// earlier in the list.
CWnd* CWnd::GetDlgItem(int id) const
{
    for (CWnd* child : m_internals->children)
        if (child->GetDlgCtrlID() == id)
            return child;
    for (CWnd* child : m_internals->children)
        if (CWnd* found = child->GetDlgItem(id))
            return found;
    return nullptr;
}

void CWnd::GetDlgItem(int id, HWND* child) const
{
    CWnd* found = GetDlgItem(id);
    *child = found ? found->m_hWnd : nullptr;
}

// Accepts one whole number with blanks around it. For " 42 " the parse starts at position 1, uses
// 2 characters and finds just a blank after them, so the result is 42; "42x" fails. "-1" is
// refused when unsigned and returned as 0xFFFFFFFF when signed. A failure returns 0 like a real
// zero, so a caller who must tell them apart needs the translated flag.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    CString text;
    GetDlgItemText(id, text);
    const std::string& s = text.str();
    size_t pos = s.find_first_not_of(" \t");
    bool ok = pos != std::string::npos;
    long long value = 0;
    if (ok) {
        try {
            size_t used = 0;
            const std::string rest = s.substr(pos);
            value = std::stoll(rest, &used);
            ok = rest.find_first_not_of(" \t", used) == std::string::npos && (isSigned || value >= 0) && value >= (isSigned ? INT32_MIN : 0) &&
                 value <= (isSigned ? INT32_MAX : static_cast<long long>(UINT32_MAX));
        } catch (...) {
            // Reached when the text has no digits to start with or when the number is too large
            // for a long long.
            ok = false;
        }
    }
    if (translated)
        *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(value) : 0;
}

// The same bits are written in two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
// unsigned.
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    const std::string text =
        isSigned ? std::to_string(static_cast<int32_t>(value)) : std::to_string(static_cast<uint32_t>(value));
    SetDlgItemText(id, text.c_str());
}

// A missing control and an empty one look the same to the caller: empty text and length 0.
int CWnd::GetDlgItemText(int id, CString& text) const
{
    text.Empty();
    if (CWnd* child = GetDlgItem(id))
        child->GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    if (CWnd* child = GetDlgItem(id))
        child->SetWindowText(text);
}

std::vector<CWnd*> CWnd::GetChildren() const
{
    return m_internals->children;
}

// The walk starts at the parent of the given window, so a window does not count as its own child
// and null gives FALSE. Descendants at any depth count.
BOOL CWnd::IsChild(const CWnd* window) const
{
    for (const CWnd* w = window ? window->GetParent() : nullptr; w; w = w->GetParent())
        if (w == this)
            return TRUE;
    return FALSE;
}

// Messages

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return 0;
    // A call from another thread is handed over, so that handlers run on the UI thread. Before an
    // application object exists there is nothing to hand it to, and the message runs directly.
    if (!qm::platform::ui::IsUiThread() && QCoreApplication::instance())
        return detail::SendFromOtherThread(m_hWnd, message, wParam, lParam);
    detail::DispatchScope dispatching;
    // The procedure replaces WindowProc altogether, so the maps and the On... handlers see a
    // message only if the procedure passes it on. Nothing after either call reads this object,
    // because the handler may have deleted it.
    if (m_internals->procedure)
        return m_internals->procedure(m_hWnd, message, wParam, lParam);
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return detail::Post(m_hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    // By handle: a handler may destroy or delete this window or its children.
    const std::shared_ptr<bool> alive = m_internals->alive;
    for (HWND handle : HandlesOf(m_internals->children)) {
        CWnd* child = FromHandle(handle);
        if (!child)
            continue;
        child->SendMessage(message, wParam, lParam);
        // Looked up again because the message just sent may have destroyed the child; the old
        // pointer could then dangle.
        if (deep && (child = FromHandle(handle)) != nullptr)
            child->SendMessageToDescendants(message, wParam, lParam, deep);
        if (!*alive)
            return;
    }
}

// The default processing follows only when OnWndMsg reports the message as not handled. The On...
// handlers call Default themselves and are reported as handled, so it does not run twice for them.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    const std::shared_ptr<bool> alive = m_internals->alive;
    if (!OnWndMsg(message, wParam, lParam, &result) && *alive)
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Repeats the default processing for the innermost message now being handled, with the parameters
// it arrived with; values a handler changed are not passed on. Outside a message it does nothing
// and returns 0.
LRESULT CWnd::Default()
{
    if (m_internals->current.empty())
        return 0;
    // A copy, because the default processing can send further messages, which push onto this
    // vector and may move its storage.
    const auto c = m_internals->current.back();
    return DefWindowProc(c.message, c.wParam, c.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_PAINT:
        m_internals->defaultPaint = true;
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the widget's background is already filled
    case WM_CLOSE:
        // WM_CLOSE destroys the window unless a handler keeps the message from getting here. The
        // object may be deleted after this call, so the case just returns.
        DestroyWindow();
        return 0;
    case WM_SETCURSOR:
        return qm::platform::ui::detail::SetClassCursor(this);
    case WM_SETREDRAW:
        // Off while a window is filled row by row; on again paints it once.
        if (m_widget) {
            m_widget->setUpdatesEnabled(wParam != 0);
            if (wParam)
                m_widget->update();
        }
        return 0;
    case WM_SETTEXT:
        if (m_widget) {
            const QString text = QString::fromUtf8(lParam ? reinterpret_cast<const char*>(lParam) : "");
            // Widgets that have a text of their own take it there; for the rest the window title
            // serves as the text. Reading below asks in the same order.
            if (!detail::SetWidgetText(m_widget, text))
                m_widget->setWindowTitle(text);
        }
        return TRUE;
    case WM_GETTEXTLENGTH:
    case WM_GETTEXT: {
        if (!m_widget)
            return 0;
        QString title;
        if (!detail::WidgetText(m_widget, title))
            title = m_widget->windowTitle();
        // Length and copy both work in UTF-8 bytes without the terminator, so one accented letter
        // may count as 2. A caller that sizes a buffer by WM_GETTEXTLENGTH must add 1.
        const QByteArray text = title.toUtf8();
        if (message == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(text.size());
        return static_cast<LRESULT>(qm::platform::ui::CopyTextToBuffer(
            text.constData(), static_cast<size_t>(text.size()), reinterpret_cast<char*>(lParam), wParam));
    }
    case WM_SETICON:
    case WM_GETICON:
    case WM_SETFONT:
    case WM_GETFONT: {
        LRESULT result = 0;
        qm::platform::ui::detail::DefaultIconAndFont(this, message, wParam, lParam, &result);
        return result;
    }
    case WM_MOUSEWHEEL:
        // Unhandled wheel turns go to the parent, as on Windows.
        if ((m_style & WS_CHILD) && m_internals->parent)
            return m_internals->parent->SendMessage(message, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

// One handler per message: a later mapping replaces the earlier one. A mapped handler is used
// instead of the matching On... method.
void CWnd::MapMessage(UINT message, MessageHandler handler)
{
    m_messageMap[message] = std::move(handler);
}

void CWnd::MapCommand(UINT id, std::function<void()> handler)
{
    // Menu commands are stored under code 0, so MapControl with code 0 and the same id writes to
    // the same entry.
    m_commandMap[{0u, id}] = std::move(handler);
}

void CWnd::MapControl(UINT code, UINT id, std::function<void()> handler)
{
    m_commandMap[{code, id}] = std::move(handler);
}

void CWnd::MapNotify(UINT code, UINT id, std::function<void(NMHDR*, LRESULT*)> handler)
{
    m_notifyMap[{code, id}] = std::move(handler);
}

// Returns the bytes copied, without the terminator that is written whenever there is a buffer.
// With the bytes 61 C3 A9 and a buffer of 3, n starts at 2; byte 2 (A9) continues a character, so
// n drops to 1, where C3 starts one. The result is "a" and 1.
size_t qm::platform::ui::CopyTextToBuffer(const char* text, size_t length, char* buffer, size_t size)
{
    if (size == 0 || buffer == nullptr)
        return 0;
    size_t n = std::min(text ? length : 0, size - 1);
    // A short buffer is cut at a character boundary: never half a UTF-8 sequence.
    while (n > 0 && n < length && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::copy_n(text ? text : "", n, buffer);
    buffer[n] = 0;
    return n;
}

// Keyed by the code alone, because the window that reflects is itself the control that the
// notification comes from.
void CWnd::MapReflect(UINT code, std::function<BOOL()> handler)
{
    m_reflectMap[code] = std::move(handler);
}

void CWnd::MapNotifyReflect(UINT code, std::function<BOOL(NMHDR*, LRESULT*)> handler)
{
    m_notifyReflectMap[code] = std::move(handler);
}

void CWnd::MapUpdateCommandUI(UINT id, std::function<void(CCmdUI*)> handler)
{
    m_updateMap[id] = std::move(handler);
}

BOOL CWnd::RunUpdateCommandUI(CCmdUI* cmdUI)
{
    auto it = m_updateMap.find(cmdUI->m_nID);
    if (it == m_updateMap.end())
        return FALSE;
    // Run from a copy, so the handler may replace its own entry in the map while it runs.
    auto handler = it->second;
    handler(cmdUI);
    return TRUE;
}

BOOL CWnd::RunCommandMap(UINT id, UINT code)
{
    auto it = m_commandMap.find({code, id});
    if (it == m_commandMap.end())
        return FALSE;
    auto handler = it->second;  // the handler may change the map
    handler();
    return TRUE;
}

BOOL CWnd::RunNotifyMap(NMHDR* header, LRESULT* result)
{
    auto it = m_notifyMap.find({header->code, static_cast<UINT>(header->idFrom)});
    if (it == m_notifyMap.end())
        return FALSE;
    auto handler = it->second;
    handler(header, result);
    return TRUE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The handler may delete this window: then its stack is gone too.
    struct Scope {
        // The reference points into the window's internals, so the destructor may use it only
        // after the alive flag says that they still exist. The pop keeps Default tied to the right
        // message after nested sends and early returns.
        std::vector<Internals::Current>& stack;
        std::shared_ptr<bool> alive;
        ~Scope()
        {
            if (*alive)
                stack.pop_back();
        }
    };
    m_internals->current.push_back({message, wParam, lParam});
    Scope scope{m_internals->current, m_internals->alive};

    *result = 0;
    if (auto it = m_messageMap.find(message); it != m_messageMap.end()) {
        auto handler = it->second;
        *result = handler(wParam, lParam);
        return TRUE;
    }
    // Unpacked before the message is known; cases whose lParam holds something else ignore it.
    const CPoint point = UnpackPoint(lParam);
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_CREATE:
        *result = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return TRUE;
    case WM_PAINT:
        OnPaint();
        return TRUE;
    case WM_ERASEBKGND:
        *result = OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
        return TRUE;
    case WM_SIZE:
        OnSize(flags, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
        return TRUE;
    case WM_SIZING:
        OnSizing(flags, reinterpret_cast<LPRECT>(lParam));
        *result = TRUE;
        return TRUE;
    case WM_MOVE:
        OnMove(point.x, point.y);
        return TRUE;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point);
        return TRUE;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point);
        return TRUE;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, point);
        return TRUE;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, point);
        return TRUE;
    case WM_RBUTTONUP:
        OnRButtonUp(flags, point);
        return TRUE;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(flags, point);
        return TRUE;
    case WM_MBUTTONDOWN:
        OnMButtonDown(flags, point);
        return TRUE;
    case WM_MBUTTONUP:
        OnMButtonUp(flags, point);
        return TRUE;
    case WM_MBUTTONDBLCLK:
        OnMButtonDblClk(flags, point);
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove(flags, point);
        return TRUE;
    case WM_MOUSEWHEEL:
        *result = OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), point);
        return TRUE;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return TRUE;
    case WM_KEYDOWN:
        OnKeyDown(flags, LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_KEYUP:
        OnKeyUp(flags, LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_CHAR:
        OnChar(flags, LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return TRUE;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return TRUE;
    case WM_HSCROLL:
        OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        return TRUE;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        return TRUE;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return TRUE;
    case WM_CLOSE:
        OnClose();
        return TRUE;
    case WM_ENABLE:
        OnEnable(static_cast<BOOL>(wParam));
        return TRUE;
    case WM_DRAWITEM: {  // reflected to the control that asks
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        CWnd* control = item ? FromHandle(item->hwndItem) : nullptr;
        // The owner gets the message and offers it to the control. The test against this window
        // keeps a control that receives its own message from reflecting it to itself. FALSE leads
        // on to DefWindowProc.
        if (control && control != this && control->OnChildNotify(message, wParam, lParam, result))
            return TRUE;
        return FALSE;
    }
    case WM_MEASUREITEM: {  // reflected by id: the record names no window
        const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        CWnd* control = item ? GetDlgItem(static_cast<int>(item->CtlID)) : nullptr;
        return control && control != this && control->OnChildNotify(message, wParam, lParam, result);
    }
    case WM_COMPAREITEM: {
        const auto* item = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
        CWnd* control = item ? FromHandle(item->hwndItem) : nullptr;
        return control && control != this && control->OnChildNotify(message, wParam, lParam, result);
    }
    case WM_DELETEITEM: {
        const auto* item = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
        CWnd* control = item ? FromHandle(item->hwndItem) : nullptr;
        return control && control != this && control->OnChildNotify(message, wParam, lParam, result);
    }
    case WM_CAPTURECHANGED:
        OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
        return TRUE;
    case WM_SETCURSOR:
        *result = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_COMMAND: {
        // A control's notification is offered to the control first.
        CWnd* control = lParam ? FromHandle(reinterpret_cast<HWND>(lParam)) : nullptr;
        // If the control's reflected handler returns TRUE, the parent's command map is not asked.
        // Without a control handle, as for a menu command, this step is skipped.
        if (control && control != this && control->OnChildNotify(message, wParam, lParam, result))
            return TRUE;
        if (OnCommand(wParam, lParam)) {
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        CWnd* control = header ? FromHandle(header->hwndFrom) : nullptr;
        if (control && control != this && control->OnChildNotify(message, wParam, lParam, result))
            return TRUE;
        return OnNotify(wParam, lParam, result);
    }
    default:
        return FALSE;
    }
}

// The handlers' default is the default processing, as in MFC.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
// Called when the handle and the widget are already gone. This is the place where a class that
// owns itself may delete the object.
void CWnd::PostNcDestroy() {}
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
// Runs on the control for messages its parent received. The handler's return value decides whether
// the parent still sees the notification: FALSE passes it on, and so does a code without an entry.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        auto it = m_reflectMap.find(HIWORD(wParam));
        if (it == m_reflectMap.end())
            return FALSE;
        auto handler = it->second;  // the handler may change the map
        return handler();
    }
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        auto it = header ? m_notifyReflectMap.find(header->code) : m_notifyReflectMap.end();
        if (it == m_notifyReflectMap.end())
            return FALSE;
        auto handler = it->second;
        // Gives the handler a place to write its result even when the caller passed none.
        LRESULT ignored = 0;
        return handler(header, result ? result : &ignored);
    }
    return FALSE;
}

void CWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    if (!popup || sysMenu)
        return;
    // One state object serves the whole menu; just position and id change with each turn. DoUpdate
    // gets this window as the target for each command.
    CCmdUI state;
    state.m_pMenu = popup;
    const int count = popup->GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        const UINT id = popup->GetMenuItemID(i);
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;  // separators and submenus
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = id;
        state.DoUpdate(this);
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    // The low word is the id and the high word the code: 0x03000065 looks up id 101 with code 768.
    return RunCommandMap(LOWORD(wParam), HIWORD(wParam));
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    return header && RunNotifyMap(header, result);
}

// Timers

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void (*proc)(HWND, UINT, UINT_PTR, DWORD))
{
    if (!m_hWnd || !m_widget)
        return 0;
    // Setting a timer with an id in use keeps its QTimer and gives it a new interval and
    // procedure.
    QTimer*& timer = m_internals->timers[id];
    if (!timer)
        timer = new QTimer(m_internals.get());
    // Without this the earlier connection would stay, and each tick would be delivered twice.
    timer->disconnect();
    const HWND handle = m_hWnd;
    QObject::connect(timer, &QTimer::timeout, m_internals.get(), [this, handle, id, proc] {
        if (proc) {
            // The procedure is called without SendMessage, so the scope is opened here. If the
            // procedure destroys the window, the widget's deletion is then put off until later.
            detail::DispatchScope dispatching;
            proc(handle, WM_TIMER, id, static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch()));
        } else
            SendMessage(WM_TIMER, id, 0);
    });
    // QTimer takes a signed int, so longer times are cut to 2147483647 ms instead of turning
    // negative.
    timer->start(static_cast<int>(std::min<UINT>(elapse, INT32_MAX)));
    // 0 means failure to the caller, so a timer with id 0 reports 1. It stays stored under 0,
    // which is the id that WM_TIMER carries and KillTimer looks up.
    return id == 0 ? 1 : id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    auto it = m_internals->timers.find(id);
    if (it == m_internals->timers.end())
        return FALSE;
    it->second->stop();
    // The call may come from this timer's own tick, so the object must outlive the signal it is
    // sending. The stop above already prevents further ticks.
    it->second->deleteLater();
    m_internals->timers.erase(it);
    return TRUE;
}

// Free functions over handles

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The thread is checked before the handle is looked up, so on this path the window object is
    // touched on the UI thread alone. A handle that names no window gives 0.
    if (!qm::platform::ui::IsUiThread())
        return detail::SendFromOtherThread(window, message, wParam, lParam);
    CWnd* w = CWnd::FromHandle(window);
    return w ? w->SendMessage(message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return detail::Post(window, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL ReleaseCapture()
{
    if (QWidget* grabber = QApplication::instance() ? QWidget::mouseGrabber() : nullptr) {
        // Released before the message goes out, so a WM_CAPTURECHANGED handler finds the capture
        // already gone and can take it anew. The result is TRUE even when nothing was captured.
        grabber->releaseMouse();
        if (CWnd* loser = qm::platform::ui::detail::WindowOfWidget(grabber))
            loser->SendMessage(WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    CWnd* window = track ? CWnd::FromHandle(track->hwndTrack) : nullptr;
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // TME_LEAVE alone turns the leave tracking on, and together with TME_CANCEL turns it off.
    // Requests without TME_LEAVE change nothing but still return TRUE.
    if (track->dwFlags & TME_LEAVE)
        window->internals()->trackLeave = !(track->dwFlags & TME_CANCEL);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return detail::IsLiveWindow(window) ? TRUE : FALSE;
}

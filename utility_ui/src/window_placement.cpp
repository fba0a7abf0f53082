#include "utility_ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QMargins>
#include <QWidget>

#include <cstdarg>
#include <cstring>

#include "platform/ui/wnd.h"
#include "utility_ui/window_placement_fit.h"

namespace {

CRect ToCRect(const QRect& rect)
{
    return CRect(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
}

// One screen rectangle serves where there is one monitor; the task bars are
// what the desktop keeps out of the available geometry.
CRect VirtualScreen(BOOL withoutTaskBar)
{
    QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    if (screen == nullptr)
        return CRect();
    return ToCRect(withoutTaskBar ? screen->availableVirtualGeometry() : screen->virtualGeometry());
}

CRect MonitorOf(CWnd* window)
{
    QWidget* widget = window != nullptr ? window->GetWidget() : nullptr;
    QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr && QGuiApplication::instance())
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? ToCRect(screen->geometry()) : CRect();
}

CWnd* Live(HWND window)
{
    return IsWindow(window) ? CWnd::FromHandle(window) : nullptr;
}

// Window rectangle in the coordinates SetWindowPos takes: the screen for a
// top-level window, the parent's client area for a child.
CRect PlacementRect(CWnd* window)
{
    CRect rect;
    window->GetWindowRect(&rect);
    if (CWnd* parent = window->GetParent(); parent != nullptr && (window->GetStyle() & WS_CHILD))
        parent->ScreenToClient(&rect);
    return rect;
}

// The frame around a top-level window's client area (zero for a child).
QMargins FrameMargins(const QWidget* widget)
{
    if (!widget->isWindow())
        return QMargins();
    const QRect frame = widget->frameGeometry();
    const QRect client = widget->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// Moves and sizes the window so that its window rectangle (frame included)
// is the given one.
void PlaceWindow(CWnd* window, const CRect& rect, UINT flags)
{
    window->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), flags);
}

}  // namespace

void OSPFitRectToMonitor(RECT& rect, const SIZE* minimum, BOOL withoutTaskBar)
{
    OSPFitRectToArea(rect, minimum, VirtualScreen(withoutTaskBar));
}

void OSPFitRectToWindowMonitor(HWND window, RECT& rect, const SIZE* minimum)
{
    OSPFitRectToArea(rect, minimum, MonitorOf(Live(window)));
}

void OSPClipRectToScreen(RECT& rect, BOOL withoutTaskBar)
{
    OSPClipRectToArea(rect, VirtualScreen(withoutTaskBar));
}

void OSPShowOnMonitor(HWND window, BOOL maximise)
{
    CWnd* wnd = Live(window);
    if (wnd == nullptr)
        return;
    if (maximise) {
        wnd->ShowWindow(SW_SHOWMAXIMIZED);
        return;
    }
    const CRect monitor = MonitorOf(wnd);
    if (monitor.IsRectEmpty())
        return;
    PlaceWindow(wnd, monitor, SWP_NOZORDER | SWP_SHOWWINDOW);
}

void OSPGetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    if (placement == nullptr)
        return;
    CWnd* wnd = Live(window);
    if (wnd == nullptr || wnd->GetWidget() == nullptr) {
        std::memset(placement, 0, sizeof(*placement));
        return;
    }
    QWidget* widget = wnd->GetWidget();
    if (widget->isMinimized())
        return;
    const bool maximised = widget->isMaximized();
    WINDOWPLACEMENT record{};
    record.length = sizeof(WINDOWPLACEMENT);
    record.flags = maximised ? WPF_RESTORETOMAXIMIZED : 0;
    record.showCmd = maximised ? SW_SHOWMAXIMIZED : (widget->isVisible() ? SW_SHOWNORMAL : SW_HIDE);
    record.ptMinPosition = POINT{-1, -1};
    record.ptMaxPosition = POINT{-1, -1};
    // A maximised window is restored to where it was before.
    if (maximised && widget->isWindow())
        record.rcNormalPosition = ToCRect(widget->normalGeometry().marginsAdded(FrameMargins(widget)));
    else
        record.rcNormalPosition = PlacementRect(wnd);
    *placement = record;
}

BOOL OSPSetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement)
{
    CWnd* wnd = Live(window);
    if (wnd == nullptr || placement == nullptr || placement->length == 0)
        return FALSE;
    CRect normal(placement->rcNormalPosition);
    OSPFitRectToMonitor(normal, nullptr, FALSE);
    QWidget* widget = wnd->GetWidget();
    const UINT show = placement->showCmd;
    const bool maximise = show == SW_SHOWMAXIMIZED;
    const bool minimise = show == SW_SHOWMINIMIZED || show == SW_MINIMIZE;
    // The normal rectangle is set while the window is normal, so that it is
    // what the window returns to; a window to be shown normally is shown
    // first, so that its frame is known.
    if (widget != nullptr && (widget->isMaximized() || widget->isMinimized()))
        widget->showNormal();
    if (maximise || minimise || show == SW_HIDE) {
        PlaceWindow(wnd, normal, SWP_NOZORDER | SWP_NOACTIVATE);
        wnd->ShowWindow(static_cast<int>(show));
    } else {
        wnd->ShowWindow(SW_SHOWNORMAL);
        PlaceWindow(wnd, normal, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL OSPCopyWindowPlacement(HWND source, HWND target)
{
    if (Live(source) == nullptr || Live(target) == nullptr)
        return FALSE;
    WINDOWPLACEMENT placement{};
    OSPGetWindowPlacement(source, &placement);
    return OSPSetWindowPlacement(target, &placement);
}

CRect OSPGetWorkAreaOfRect(const RECT& rect)
{
    if (!QGuiApplication::instance())
        return CRect();
    const QRect wanted(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    QScreen* best = nullptr;
    qint64 bestCover = 0;
    qint64 bestDistance = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const QRect shared = area.intersected(wanted);
        const qint64 cover = shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
        // Squared distance between the centres: which screen a rectangle
        // off every screen belongs to.
        const QPoint apart = area.center() - wanted.center();
        const qint64 distance = qint64(apart.x()) * apart.x() + qint64(apart.y()) * apart.y();
        if (best == nullptr || cover > bestCover || (cover == 0 && bestCover == 0 && distance < bestDistance)) {
            best = screen;
            bestCover = cover;
            bestDistance = distance;
        }
    }
    return best != nullptr ? ToCRect(best->availableGeometry()) : CRect();
}

BOOL OSPRestoreWindowRect(HWND window, const RECT& saved, const SIZE* minimum, HWND insertAfter)
{
    CWnd* wnd = Live(window);
    if (wnd == nullptr || saved.right <= saved.left || saved.bottom <= saved.top)
        return FALSE;
    RECT fitted = saved;
    if (const CRect area = OSPGetWorkAreaOfRect(saved); !area.IsRectEmpty())
        OSPFitRectToArea(fitted, minimum, area);
    UINT flags = SWP_NOACTIVATE;
    if (insertAfter == nullptr)
        flags |= SWP_NOZORDER;
    ::SetWindowPos(window, insertAfter, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                   flags);
    return TRUE;
}

BOOL OSPRestoreWindowPlacement(HWND window, const WINDOWPLACEMENT& saved)
{
    if (Live(window) == nullptr || saved.length == 0)
        return FALSE;
    WINDOWPLACEMENT fitted = saved;
    if (const CRect area = OSPGetWorkAreaOfRect(saved.rcNormalPosition); !area.IsRectEmpty())
        OSPFitRectToArea(fitted.rcNormalPosition, nullptr, area);
    return OSPSetWindowPlacement(window, &fitted);
}

void OSPMoveWindowOnScreen(HWND window, int x, int y)
{
    CWnd* wnd = Live(window);
    if (wnd == nullptr)
        return;
    CRect rect;
    wnd->GetWindowRect(&rect);
    rect.MoveToXY(x, y);
    OSPFitRectToMonitor(rect, nullptr, FALSE);
    PlaceWindow(wnd, rect, SWP_NOZORDER);
}

void OSPAlignWindowRight(HWND control, HWND window)
{
    CWnd* host = Live(control);
    CWnd* wnd = Live(window);
    if (host == nullptr || wnd == nullptr)
        return;
    CRect area, own;
    host->GetClientRect(&area);
    wnd->GetWindowRect(&own);
    wnd->SetWindowPos(nullptr, area.right - own.Width(), area.top, own.Width(), area.Height(),
                      SWP_NOZORDER | SWP_FRAMECHANGED);
}

void OSPAlignWindowBottom(HWND control, HWND window)
{
    CWnd* host = Live(control);
    CWnd* wnd = Live(window);
    if (host == nullptr || wnd == nullptr)
        return;
    CRect area, own;
    host->GetClientRect(&area);
    wnd->GetWindowRect(&own);
    wnd->SetWindowPos(nullptr, area.left, area.bottom - own.Height(), area.Width(), own.Height(),
                      SWP_NOZORDER | SWP_FRAMECHANGED);
}

void OSPGetDlgItemRect(RECT* rect, HWND window, int id)
{
    if (rect == nullptr)
        return;
    *rect = RECT{0, 0, 0, 0};
    CWnd* wnd = Live(window);
    CWnd* item = wnd != nullptr ? wnd->GetDlgItem(id) : nullptr;
    if (item == nullptr)
        return;
    item->GetWindowRect(rect);
    wnd->ScreenToClient(rect);
}

namespace {

// The first window goes to the top of its siblings, each further one right
// below the one before; the layer's Tab order follows.
void StackAfter(CWnd* previous, CWnd* window)
{
    ::SetWindowPos(window->GetSafeHwnd(), previous != nullptr ? previous->GetSafeHwnd() : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

void OSPSetDlgItemZOrder(HWND dialog, int firstId, ...)
{
    CWnd* wnd = Live(dialog);
    if (wnd == nullptr)
        return;
    va_list ids;
    va_start(ids, firstId);
    CWnd* previous = nullptr;
    for (int id = firstId; id != 0; id = va_arg(ids, int)) {
        CWnd* item = wnd->GetDlgItem(id);
        if (item == nullptr)
            break;
        StackAfter(previous, item);
        previous = item;
    }
    va_end(ids);
}

void OSPSetWindowZOrder(const CArray<HWND>& windows)
{
    CWnd* previous = nullptr;
    for (INT_PTR i = 0; i < windows.GetSize(); ++i) {
        CWnd* window = Live(windows.GetAt(i));
        if (window == nullptr)
            break;
        StackAfter(previous, window);
        previous = window;
    }
}

/*
 * Answers Win32 questions about screens, system sizes, settings and the cursor from Qt's
 * application state. EnsureApplication runs ahead of the Qt queries that need an application
 * object. The monitor lookups reduce a window, rectangle or point to a QRect, and FromQRect
 * chooses the screen. GetMonitorInfo turns the handle back through Qt's screen list, so a handle
 * means the same monitor only while that list keeps its order.
 */
#include "platform/ui/system_metrics.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <limits>

#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "qt_rect.h"

namespace {

using qm::platform::ui::detail::ToRect;

// A monitor's handle is its index in Qt's screen list plus one.
HMONITOR HandleOf(QScreen* screen)
{
    const auto screens = QGuiApplication::screens();
    const auto index = screens.indexOf(screen);
    // The first screen gets handle 1, which leaves null free to mean no monitor.
    return index < 0 ? nullptr : reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1));
}

QScreen* ScreenOf(HMONITOR monitor)
{
    const auto screens = QGuiApplication::screens();
    // A null handle becomes -1 and fails the range check, as does a handle beyond the present
    // list.
    const auto index = static_cast<qsizetype>(reinterpret_cast<uintptr_t>(monitor)) - 1;
    return index >= 0 && index < screens.size() ? screens[index] : nullptr;
}

// Measures the gap on each axis, which is 0 where the two overlap. With a ending at x 1919 and b
// starting at 2000 on the same rows, dx is 81, dy is 0 and the result 6561. The squares are formed
// in long long because they can exceed an int.
long long DistanceSquared(const QRect& a, const QRect& b)
{
    const long long dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
    const long long dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
    return dx * dx + dy * dy;
}

HMONITOR FromQRect(const QRect& area, DWORD flags)
{
    qm::platform::ui::EnsureApplication();
    QScreen* best = nullptr;
    long long bestOverlap = 0;
    // The screen sharing the largest area wins; on a tie the earlier one in Qt's list stays.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(area);
        const long long size = static_cast<long long>(overlap.width()) * overlap.height();
        if (!overlap.isEmpty() && size > bestOverlap) {
            best = screen;
            bestOverlap = size;
        }
    }
    // The flags matter only when no screen overlaps the area. With MONITOR_DEFAULTTONULL neither
    // fallback applies and the result is null.
    if (!best && flags == MONITOR_DEFAULTTOPRIMARY)
        best = QGuiApplication::primaryScreen();
    if (!best && flags == MONITOR_DEFAULTTONEAREST) {
        long long nearest = std::numeric_limits<long long>::max();
        for (QScreen* screen : QGuiApplication::screens())
            if (const long long d = DistanceSquared(screen->geometry(), area); d < nearest) {
                nearest = d;
                best = screen;
            }
    }
    return best ? HandleOf(best) : nullptr;
}

QRect VirtualScreen()
{
    // Uniting with a null rectangle returns the other one, so the first screen is taken as it is.
    // A screen left of or above the origin makes left() or top() negative.
    QRect all;
    for (QScreen* screen : QGuiApplication::screens())
        all = all.united(screen->geometry());
    return all;
}

}  // namespace

// An index without a case answers 0, so a caller cannot tell it from a metric that is really 0.
int GetSystemMetrics(int index)
{
    qm::platform::ui::EnsureApplication();
    QScreen* primary = QGuiApplication::primaryScreen();
    switch (index) {
    case SM_CXSCREEN:
        return primary ? primary->geometry().width() : 0;
    case SM_CYSCREEN:
        return primary ? primary->geometry().height() : 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CYCAPTION:
        return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        // The window system draws the frames; what programs add for one
        // when they size a window from its client area is the classic 3.
        return 3;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;  // the sunken 3-D edge of edits and list boxes
    // Three quarters in whole pixels: a title bar of 25 gives 18, and the result never falls below
    // 1.
    case SM_CYSMCAPTION:
        // Tool-window captions are drawn smaller than normal ones.
        return std::max(1, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) * 3 / 4);
    case SM_CYMENU:
        // The height of one menu bar line: the text height plus the frame Qt gives menu items.
        return QFontMetrics(QApplication::font()).height() + 8;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return QApplication::style()->pixelMetric(QStyle::PM_IndicatorHeight);
    case SM_XVIRTUALSCREEN:
        return VirtualScreen().left();
    case SM_YVIRTUALSCREEN:
        return VirtualScreen().top();
    case SM_CXVIRTUALSCREEN:
        return VirtualScreen().width();
    case SM_CYVIRTUALSCREEN:
        return VirtualScreen().height();
    case SM_CMONITORS:
        return static_cast<int>(QGuiApplication::screens().size());
    case SM_MOUSEWHEELPRESENT:
        return TRUE;
    default:
        return 0;
    }
}

// The action decides what value points to, a RECT for the work area or a UINT for the wheel lines.
// Other actions fail and leave it untouched.
BOOL SystemParametersInfo(UINT action, UINT, void* value, UINT)
{
    qm::platform::ui::EnsureApplication();
    if (!value)
        return FALSE;
    switch (action) {
    case SPI_GETWORKAREA: {
        QScreen* primary = QGuiApplication::primaryScreen();
        if (!primary)
            return FALSE;
        *static_cast<RECT*>(value) = ToRect(primary->availableGeometry());
        return TRUE;
    }
    // A negative count is raised to 0 first, since the cast to UINT would turn it into a huge one.
    case SPI_GETWHEELSCROLLLINES:
        *static_cast<UINT*>(value) = static_cast<UINT>(std::max(0, QApplication::wheelScrollLines()));
        return TRUE;
    default:
        return FALSE;
    }
}

UINT GetDoubleClickTime()
{
    qm::platform::ui::EnsureApplication();
    return static_cast<UINT>(QApplication::doubleClickInterval());
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    CWnd* w = CWnd::FromHandle(window);
    // Without a window there is no position to measure from, so even MONITOR_DEFAULTTONEAREST is
    // answered with the screen holding the origin pixel, or else the primary one.
    if (!w)
        return flags == MONITOR_DEFAULTTONULL ? nullptr : FromQRect(QRect(0, 0, 1, 1), MONITOR_DEFAULTTOPRIMARY);
    CRect r;
    w->GetWindowRect(r);
    return MonitorFromRect(&r, flags);
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags)
{
    const CRect r(*rect);
    // An empty rectangle is widened to one pixel, because an empty area would overlap no screen
    // even when it lies on one.
    return FromQRect(QRect(r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height())), flags);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    return FromQRect(QRect(point.x, point.y, 1, 1), flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, LPMONITORINFO info)
{
    QScreen* screen = ScreenOf(monitor);
    // The caller must set cbSize beforehand; a smaller one is refused before anything is written.
    if (!screen || !info || info->cbSize < sizeof(MONITORINFO))
        return FALSE;
    info->rcMonitor = ToRect(screen->geometry());
    info->rcWork = ToRect(screen->availableGeometry());
    info->dwFlags = screen == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

DWORD GetMessagePos()
{
    // Qt keeps no position per queued message; the cursor's position when
    // asked is what the callers (menus placed at the click) need.
    POINT p{0, 0};
    GetCursorPos(&p);
    // Each coordinate keeps its low 16 bits, x in the low word: an x of -5 is stored as 0xFFFB, so
    // callers must read the words back as signed.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

BOOL GetCursorPos(LPPOINT point)
{
    qm::platform::ui::EnsureApplication();
    if (!point)
        return FALSE;
    const QPoint p = QCursor::pos();
    point->x = p.x();
    point->y = p.y();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    qm::platform::ui::EnsureApplication();
    QCursor::setPos(x, y);
    return TRUE;
}

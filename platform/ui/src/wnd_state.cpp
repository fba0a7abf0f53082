// CWnd's visible state, geometry and painting over its widget.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ui/wnd.h"
#include "platform/win_error.h"
#include "qt_rect.h"
#include "wnd_internals.h"

namespace detail = qm::platform::ui::detail;
using detail::ToQRect;
using detail::ToRect;

namespace {

CWnd* WindowOfWidget(QWidget* widget)
{
    // A widget belongs to the nearest live CWnd whose widget holds it.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant handle = w->property(detail::kWindowHandleProperty);
        if (!handle.isValid())
            continue;
        CWnd* window = CWnd::FromHandle(reinterpret_cast<HWND>(handle.value<quintptr>()));
        if (window && window->GetWidget() == w)
            return window;
    }
    return nullptr;
}

}  // namespace

BOOL CWnd::ShowWindow(int command)
{
    if (!m_widget)
        return FALSE;
    const BOOL wasVisible = m_widget->isVisible();
    // Showing activates the window, which brings it to the front.
    const bool activates = command != SW_HIDE && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                           command != SW_MINIMIZE;
    if (!activates)
        ++m_internals->showWithoutActivation;
    switch (command) {
    case SW_HIDE:
        m_widget->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        m_widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        m_widget->showMaximized();
        break;
    case SW_RESTORE:
        m_widget->showNormal();
        break;
    default:
        m_widget->show();
        break;
    }
    if (!activates)
        --m_internals->showWithoutActivation;
    else if (detail::IsTopLevel(this))
        detail::BringToFront(this);
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_widget && m_widget->isVisible();
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_widget)
        return FALSE;
    const BOOL wasDisabled = !m_widget->isEnabled();
    // Owned top-level windows are Qt children of their owner's widget, but on
    // Windows disabling the owner leaves them (and their focus) as they are.
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> ownedEnabled;  // window, its focus
    if (!enable)
        for (QObject* child : m_widget->children())
            if (auto* owned = qobject_cast<QWidget*>(child); owned && owned->isWindow() && owned->isEnabled())
                ownedEnabled.emplace_back(owned, owned->focusWidget());
    m_widget->setEnabled(enable != FALSE);
    for (auto& [owned, focus] : ownedEnabled) {
        if (!owned)
            continue;
        owned->setEnabled(true);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }
    // Only a change is announced, as on Windows.
    if (wasDisabled == (enable != FALSE))
        SendMessage(WM_ENABLE, enable != FALSE, 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_widget && m_widget->isEnabled();
}

void CWnd::SetWindowText(LPCTSTR text)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH));
}

void CWnd::GetWindowText(CString& text) const
{
    const int length = GetWindowTextLength();
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const auto copied =
        const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(std::max<LRESULT>(0, copied)));
    text = buffer;
}

int CWnd::GetWindowText(LPTSTR buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    return static_cast<int>(
        const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus()
{
    return QApplication::instance() ? WindowOfWidget(QApplication::focusWidget()) : nullptr;
}

BOOL CWnd::SetForegroundWindow()
{
    if (!m_widget)
        return FALSE;
    m_widget->window()->raise();
    m_widget->window()->activateWindow();
    detail::BringToFront(GetTopLevelParent());
    return TRUE;
}

void CWnd::BringWindowToTop()
{
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CWnd::SetRedraw(BOOL redraw)
{
    m_internals->redraw = redraw != FALSE;
    if (m_widget)
        m_widget->setUpdatesEnabled(redraw != FALSE);
}

DWORD CWnd::GetStyle() const
{
    DWORD style = m_style;
    if (m_widget && m_widget->isVisible())
        style |= WS_VISIBLE;
    if (m_widget && !m_widget->isEnabled())
        style |= WS_DISABLED;
    return style;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    const DWORD old = GetStyle();
    const DWORD style = (old & ~remove) | add;
    if (style == old)
        return FALSE;
    m_style = style & ~(WS_VISIBLE | WS_DISABLED);
    if ((style ^ old) & (WS_HSCROLL | WS_VSCROLL))
        m_internals->LayoutBars();
    if (m_widget) {
        if ((style ^ old) & WS_VISIBLE)
            m_widget->setVisible(style & WS_VISIBLE);
        if ((style ^ old) & WS_DISABLED)
            m_widget->setEnabled(!(style & WS_DISABLED));
    }
    if (flags & SWP_FRAMECHANGED)
        Invalidate();
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    const DWORD style = (m_exStyle & ~remove) | add;
    if (style == m_exStyle)
        return FALSE;
    m_exStyle = style;
    return TRUE;
}

// Geometry

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : HWND_TOP, x, y, cx, cy, flags);
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    CWnd* wnd = CWnd::FromHandle(window);
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!(flags & SWP_NOZORDER) && !detail::MoveInZOrder(wnd, insertAfter)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    CWnd::Internals* internals = wnd->internals();
    ++internals->programmaticResize;
    const QSize oldSize = widget->size();
    const QPoint oldPos = widget->pos();
    // A top-level window's rectangle is its frame's (as GetWindowRect gives it).
    QRect g = widget->isWindow() ? widget->frameGeometry() : widget->geometry();
    if (!(flags & SWP_NOMOVE))
        g.moveTo(x, y);
    if (!(flags & SWP_NOSIZE))
        g.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    if (widget->isWindow()) {
        const QSize frame = widget->frameGeometry().size() - widget->size();
        widget->move(g.topLeft());
        if (!(flags & SWP_NOSIZE)) {
            // The minimum track size binds the user's drags only.
            const QSize minimum = widget->minimumSize();
            widget->setMinimumSize(0, 0);
            const QSize size = (g.size() - frame).expandedTo(QSize(0, 0));
            widget->resize(size);
            widget->setMinimumSize(minimum.boundedTo(size));
            internals->fitFrameOnShow = !widget->isVisible() && frame.isNull();
        }
    } else {
        widget->setGeometry(g);
    }
    --internals->programmaticResize;
    if (!widget->isVisible()) {
        // Qt tells a hidden widget of its geometry only when it shows;
        // Windows tells at once, and windows place their children then.
        if (widget->pos() != oldPos)
            wnd->SendMessage(WM_MOVE, 0,
                             static_cast<LPARAM>(MAKELONG(static_cast<WORD>(widget->x()), static_cast<WORD>(widget->y()))));
        if (widget->size() != oldSize) {
            internals->LayoutBars();
            CRect client;
            wnd->GetClientRect(client);
            wnd->SendMessage(WM_SIZE, SIZE_RESTORED,
                             static_cast<LPARAM>(MAKELONG(static_cast<WORD>(client.Width()), static_cast<WORD>(client.Height()))));
        }
    }
    if ((flags & SWP_SHOWWINDOW) && wnd->GetWidget()) {
        // Without SWP_NOACTIVATE the window is activated, which brings it to the front.
        const bool activates = !(flags & SWP_NOACTIVATE);
        if (!activates)
            ++internals->showWithoutActivation;
        widget->show();
        if (!activates)
            --internals->showWithoutActivation;
        else if (detail::IsTopLevel(wnd))
            detail::BringToFront(wnd);
    }
    if ((flags & SWP_HIDEWINDOW) && wnd->GetWidget())
        widget->hide();
    return TRUE;
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    if (!m_widget) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    if (m_widget->isWindow()) {
        *rect = ToRect(m_widget->frameGeometry());
        return;
    }
    const QPoint origin = m_widget->mapToGlobal(QPoint(0, 0));
    *rect = ToRect(QRect(origin, m_widget->size()));
}

void CWnd::GetClientRect(LPRECT rect) const
{
    if (!m_widget) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // The window's own scroll bars are not part of the client area.
    const int t = (m_style & (WS_HSCROLL | WS_VSCROLL)) ? m_internals->BarThickness() : 0;
    const int w = m_widget->width() - ((m_style & WS_VSCROLL) ? t : 0);
    const int h = m_widget->height() - ((m_style & WS_HSCROLL) ? t : 0);
    *rect = RECT{0, 0, std::max(0, w), std::max(0, h)};
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    if (!m_widget)
        return;
    const QPoint p = m_widget->mapFromGlobal(QPoint(point->x, point->y));
    point->x = p.x();
    point->y = p.y();
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    ScreenToClient(reinterpret_cast<LPPOINT>(&rect->left));
    ScreenToClient(reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    if (!m_widget)
        return;
    const QPoint p = m_widget->mapToGlobal(QPoint(point->x, point->y));
    point->x = p.x();
    point->y = p.y();
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    ClientToScreen(reinterpret_cast<LPPOINT>(&rect->left));
    ClientToScreen(reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    if (!m_widget)
        return;
    QRect area;
    CWnd* owner = alternateOwner ? alternateOwner : GetParent();
    if (owner && owner->m_widget) {
        if (m_widget->isWindow()) {
            // A window is owned by a window, never by a child: a dialog
            // opened from a page centres on the page's window, not on a page
            // that may lie scrolled far past the screen's edge.
            const QWidget* top = owner->m_widget->window();
            area = top->isWindow() ? top->frameGeometry()
                                   : QRect(owner->m_widget->mapToGlobal(QPoint(0, 0)), owner->m_widget->size());
        } else {
            area = QRect(QPoint(0, 0), owner->m_widget->size());
        }
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    const QSize size = m_widget->isWindow() ? m_widget->frameGeometry().size() : m_widget->size();
    int x = area.center().x() - size.width() / 2;
    int y = area.center().y() - size.height() / 2;
    // As on Windows, a window stays inside the work area of the screen it is
    // centred on (its top-left corner first, when it is larger).
    if (m_widget->isWindow()) {
        QScreen* screen = QGuiApplication::screenAt(area.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect work = screen->availableGeometry();
            x = std::max(work.left(), std::min(x, work.right() + 1 - size.width()));
            y = std::max(work.top(), std::min(y, work.bottom() + 1 - size.height()));
        }
    }
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Painting

void CWnd::Invalidate(BOOL)
{
    if (m_internals && m_internals->erasing)
        return;
    qm::platform::ui::detail::NotePaintPending(this);
    if (m_widget)
        m_widget->update();
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    if (!m_widget)
        return;
    if (!rect) {
        Invalidate(erase);
    } else {
        if (m_internals && m_internals->erasing)
            return;
        qm::platform::ui::detail::NotePaintPending(this);
        m_widget->update(ToQRect(*rect));
    }
}

void CWnd::ValidateRect(LPCRECT)
{
    // Nothing to take back: the layer keeps no update region of its own, and
    // Qt's cannot be reduced. Neither is it needed. Windows asks for a paint
    // again and again until the area is validated; Qt paints what is pending
    // once, and a paint that runs for an area redraws from the window's
    // backing store and the window's own OnPaint, so the picture stays what
    // the window draws. Client-DC drawing outside OnPaint even relies on
    // that paint to reach the screen.
}

void CWnd::UpdateWindow()
{
    // Qt repaints the whole widget here; OnPaint runs for it.
    qm::platform::ui::detail::NotePaintPending(this);
    if (m_widget && m_widget->isVisible())
        m_widget->repaint();
}

BOOL CWnd::RedrawWindow(LPCRECT update, void*, UINT flags)
{
    if (!m_widget)
        return FALSE;
    if (flags & RDW_INVALIDATE)
        InvalidateRect(update, (flags & RDW_ERASE) != 0);
    if (flags & RDW_UPDATENOW)
        UpdateWindow();
    return TRUE;
}

CWnd* CWnd::SetCapture()
{
    CWnd* old = GetCapture();
    if (m_widget)
        m_widget->grabMouse();
    // The window that had the capture is told who took it.
    if (old != nullptr && old != this && m_widget)
        old->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
    return old;
}

CWnd* CWnd::GetCapture()
{
    return QApplication::instance() ? WindowOfWidget(QWidget::mouseGrabber()) : nullptr;
}

// CWnd's visible state, geometry and painting over its widget.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "platform/ui/wnd.h"
#include "wnd_internals.h"

namespace {

RECT ToRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top));
}

CWnd* WindowOfWidget(QWidget* widget)
{
    // A widget belongs to the nearest CWnd whose widget holds it.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        for (QObject* child : w->children())
            if (auto* internals = dynamic_cast<CWnd::Internals*>(child))
                if (internals->widget == w && internals->window->GetSafeHwnd())
                    return internals->window;
    }
    return nullptr;
}

}  // namespace

BOOL CWnd::ShowWindow(int command)
{
    if (!m_widget)
        return FALSE;
    const BOOL wasVisible = m_widget->isVisible();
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
    m_widget->setEnabled(enable != FALSE);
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
    return TRUE;
}

void CWnd::BringWindowToTop()
{
    if (m_widget)
        m_widget->raise();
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
    if (!m_widget)
        return FALSE;
    ++m_internals->programmaticResize;
    const QSize oldSize = m_widget->size();
    const QPoint oldPos = m_widget->pos();
    QRect g = m_widget->isWindow() ? m_widget->frameGeometry() : m_widget->geometry();
    if (!(flags & SWP_NOMOVE))
        g.moveTo(x, y);
    if (!(flags & SWP_NOSIZE))
        g.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    if (m_widget->isWindow()) {
        m_widget->move(g.topLeft());
        if (!(flags & SWP_NOSIZE))
            m_widget->resize(g.size());
    } else {
        m_widget->setGeometry(g);
    }
    --m_internals->programmaticResize;
    if (!m_widget->isVisible()) {
        // Qt tells a hidden widget of its geometry only when it shows;
        // Windows tells at once, and windows place their children then.
        if (m_widget->pos() != oldPos)
            SendMessage(WM_MOVE, 0,
                        static_cast<LPARAM>(MAKELONG(static_cast<WORD>(m_widget->x()), static_cast<WORD>(m_widget->y()))));
        if (m_widget->size() != oldSize) {
            m_internals->LayoutBars();
            CRect client;
            GetClientRect(client);
            SendMessage(WM_SIZE, SIZE_RESTORED,
                        static_cast<LPARAM>(MAKELONG(static_cast<WORD>(client.Width()), static_cast<WORD>(client.Height()))));
        }
    }
    if (!(flags & SWP_NOZORDER) && insertAfter == nullptr)
        m_widget->raise();
    if (flags & SWP_SHOWWINDOW)
        m_widget->show();
    if (flags & SWP_HIDEWINDOW)
        m_widget->hide();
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
        if (m_widget->isWindow())
            area = QRect(owner->m_widget->mapToGlobal(QPoint(0, 0)), owner->m_widget->size());
        else
            area = QRect(QPoint(0, 0), owner->m_widget->size());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    const QSize size = m_widget->isWindow() ? m_widget->frameGeometry().size() : m_widget->size();
    SetWindowPos(nullptr, area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

// Painting

void CWnd::Invalidate(BOOL)
{
    if (m_widget)
        m_widget->update();
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    if (!m_widget)
        return;
    if (!rect)
        Invalidate(erase);
    else
        m_widget->update(ToQRect(*rect));
}

void CWnd::ValidateRect(LPCRECT)
{
    // Qt keeps no update region that could be taken back; a pending paint
    // simply runs. Nothing the callers rely on depends on skipping it.
}

void CWnd::UpdateWindow()
{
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
    return old;
}

CWnd* CWnd::GetCapture()
{
    return QApplication::instance() ? WindowOfWidget(QWidget::mouseGrabber()) : nullptr;
}

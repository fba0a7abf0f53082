// Qt events of a window's widget become the window's messages.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>

#include "platform/ui/async_key_state.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wnd_class.h"
#include "qt_rect.h"
#include "window_surface.h"
#include "wnd_internals.h"

namespace {

using qm::platform::ui::detail::ToRect;

LPARAM WndEventsPackPoint(int x, int y)
{
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))));
}

WPARAM KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button)
{
    const int kind = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
    switch (button) {
    case Qt::LeftButton:
        return WM_LBUTTONDOWN + kind;
    case Qt::RightButton:
        return WM_RBUTTONDOWN + kind;
    case Qt::MiddleButton:
        return WM_MBUTTONDOWN + kind;
    default:
        return 0;
    }
}

qm::platform::ui::EraseDCFactory g_makeEraseDC = nullptr;
qm::platform::ui::EraseDCRelease g_releaseEraseDC = nullptr;

}  // namespace

void qm::platform::ui::detail::RequestPresent(CWnd* window, const QRect& area)
{
    CWnd::Internals* internals = window ? window->internals() : nullptr;
    if (!internals || !internals->widget)
        return;
    internals->presentOnly += area;
    internals->widget->update(area);
}

void qm::platform::ui::detail::NotePaintPending(CWnd* window)
{
    if (CWnd::Internals* internals = window ? window->internals() : nullptr)
        internals->paintPending = true;
}

void qm::platform::ui::detail::PaintOwnPixels(CWnd* window, const QRegion& area)
{
    CWnd::Internals* internals = window ? window->internals() : nullptr;
    if (!internals || !internals->widget || area.isEmpty())
        return;
    const std::shared_ptr<bool> alive = internals->alive;
    // Whole: not just the window-DC drawing waiting to be shown.
    const bool pending = internals->paintPending;
    internals->paintPending = true;
    QImage picture(area.boundingRect().size(), QImage::Format_RGB32);
    internals->widget->render(&picture, QPoint(0, 0), area, QWidget::DrawWindowBackground);
    if (*alive)
        internals->paintPending = internals->paintPending || pending;
}

void qm::platform::ui::SetEraseDCFactory(EraseDCFactory make, EraseDCRelease release)
{
    g_makeEraseDC = make;
    g_releaseEraseDC = release;
}

UINT qm::platform::ui::VirtualKeyOfQtKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);  // same codes as ASCII
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    default: return 0;
    }
}

bool CWnd::Internals::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != widget || !window->GetSafeHwnd())
        return false;
    // Any handler may destroy the window (then its widget goes from the event
    // loop) or delete it together with this object; after each message only
    // locals are safe until `gone` says the window still stands.
    qm::platform::ui::detail::DispatchScope dispatching;
    CWnd* const window = this->window;
    const HWND handle = window->GetSafeHwnd();
    const std::shared_ptr<bool> alive = this->alive;
    const auto gone = [&] { return !*alive || window->GetSafeHwnd() != handle; };
    switch (event->type()) {
    case QEvent::Paint: {
        auto* paint = static_cast<QPaintEvent*>(event);
        const QRect r = paint->rect();
        // A scratch image lent to this paint goes back when it ends, on
        // every way out (the window may be gone by then, its widget not yet).
        struct PaintSurfaceEnd {
            QPointer<QWidget> painted;
            ~PaintSurfaceEnd()
            {
                if (painted)
                    qm::platform::ui::detail::EndPaintSurface(painted);
            }
        } const end{window->m_inPaint ? nullptr : widget.data()};
        window->m_inPaint = TRUE;
        window->m_paintRect = ToRect(r);
        if (!paintPending && !presentOnly.isEmpty() && paint->region().subtracted(presentOnly).isEmpty() &&
            qm::platform::ui::detail::KeepsSurface(widget)) {
            // Only window-DC drawing is waiting: show it, as it stands.
            presentOnly = QRegion();
            qm::ui::PresentWindowSurface(window, ToRect(r));
            window->m_inPaint = FALSE;
            return true;
        }
        presentOnly = QRegion();
        paintPending = false;
        defaultPaint = false;
        CDC* dc = g_makeEraseDC ? g_makeEraseDC(window) : nullptr;
        erasing = true;
        window->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        if (*alive)
            erasing = false;
        if (dc && g_releaseEraseDC)
            g_releaseEraseDC(dc);
        if (!gone())
            window->SendMessage(WM_PAINT, 0, 0);
        if (!*alive)
            return true;
        window->m_inPaint = FALSE;
        if (gone())
            return true;
        // Without a paint handler of its own, Qt draws the widget (controls).
        return !defaultPaint;
    }
    case QEvent::Resize: {
        paintPending = true;
        auto* resize = static_cast<QResizeEvent*>(event);
        if (widget->isWindow() && !programmaticResize && resize->oldSize().isValid()) {
            // The user dragged the frame: the window may still change the rectangle.
            const QRect frame = widget->frameGeometry();
            RECT proposed = ToRect(frame);
            const RECT asked = proposed;
            // The drag stops at the minimum track size even where a program-set
            // size lowered the widget's own minimum below it.
            if (!minimumTrack.isEmpty()) {
                proposed.right = std::max<LONG>(proposed.right, proposed.left + minimumTrack.width());
                proposed.bottom = std::max<LONG>(proposed.bottom, proposed.top + minimumTrack.height());
            }
            window->SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&proposed));
            if (gone())
                return true;
            if (proposed.left != asked.left || proposed.top != asked.top || proposed.right != asked.right ||
                proposed.bottom != asked.bottom) {
                window->SetWindowPos(nullptr, proposed.left, proposed.top, proposed.right - proposed.left,
                                     proposed.bottom - proposed.top, SWP_NOZORDER);
                return false;
            }
        }
        LayoutBars();
        const WPARAM kind = widget->isMaximized() ? SIZE_MAXIMIZED
                            : widget->isMinimized() ? SIZE_MINIMIZED
                                                    : SIZE_RESTORED;
        CRect client;
        window->GetClientRect(client);
        window->SendMessage(WM_SIZE, kind, WndEventsPackPoint(client.Width(), client.Height()));
        return gone();
    }
    case QEvent::Move: {
        const QPoint p = widget->isWindow() ? widget->mapToGlobal(QPoint(0, 0)) : widget->pos();
        window->SendMessage(WM_MOVE, 0, WndEventsPackPoint(p.x(), p.y()));
        return gone();
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        UINT message = ButtonMessage(event->type(), mouse->button());
        if (event->type() == QEvent::MouseButtonDblClick && message) {
            // A class registered without CS_DBLCLKS gets a second press instead.
            WNDCLASS wc{};
            const CString className = window->GetClassName();
            if (!className.IsEmpty() && GetClassInfo(nullptr, className, &wc) && !(wc.style & CS_DBLCLKS))
                message -= 2;
        }
        if (!message)
            return false;
        const QPoint p = mouse->position().toPoint();
        Qt::MouseButtons buttons = mouse->buttons();
        if (qm::platform::ui::detail::SendSetCursor(window, message))
            return true;
        if (qm::platform::ui::detail::PreTranslateInput(window, message, KeyFlags(buttons, mouse->modifiers()),
                                                        WndEventsPackPoint(p.x(), p.y())))
            return true;
        window->SendMessage(message, KeyFlags(buttons, mouse->modifiers()), WndEventsPackPoint(p.x(), p.y()));
        return gone() || ownMouse;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        if (qm::platform::ui::detail::SendSetCursor(window, WM_MOUSEMOVE))
            return true;
        if (qm::platform::ui::detail::PreTranslateInput(window, WM_MOUSEMOVE, KeyFlags(mouse->buttons(), mouse->modifiers()),
                                                        WndEventsPackPoint(p.x(), p.y())))
            return true;
        window->SendMessage(WM_MOUSEMOVE, KeyFlags(mouse->buttons(), mouse->modifiers()), WndEventsPackPoint(p.x(), p.y()));
        if (gone() || ownMouse)
            return true;
        // A Qt control ignores the moves it has no use for, and Qt would hand
        // them on to the parent as moves of its own: on Windows a move is the
        // control's alone. So the control sees it here, and nobody after it.
        if (!dynamic_cast<WndWidget*>(widget.data())) {
            static_cast<QObject*>(widget.data())->event(event);
            event->accept();  // else Qt still hands it on
            return true;
        }
        return false;
    }
    case QEvent::Leave:
        if (trackLeave) {
            trackLeave = false;
            window->SendMessage(WM_MOUSELEAVE, 0, 0);
        }
        return gone();
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y() ? wheel->angleDelta().y() : wheel->angleDelta().x();
        const QPoint p = wheel->globalPosition().toPoint();
        const WPARAM flags = KeyFlags(wheel->buttons(), wheel->modifiers());
        const LRESULT handled = window->SendMessage(
            WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELONG(static_cast<WORD>(flags), static_cast<WORD>(delta))),
            WndEventsPackPoint(p.x(), p.y()));
        return handled != 0 || gone();
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const UINT vk = qm::platform::ui::VirtualKeyOfQtKey(key->key());
        const LPARAM info = static_cast<LPARAM>(MAKELONG(1, static_cast<WORD>(key->nativeScanCode())));
        using qm::platform::ui::detail::PreTranslateInput;
        // A key swallowed by PreTranslateMessage is consumed: the widget does
        // not see it, and it does not travel on to the parents' widgets to be
        // pre-translated again.
        if (event->type() == QEvent::KeyRelease) {
            if (vk && PreTranslateInput(window, WM_KEYUP, vk, info))
                return true;
            if (vk)
                window->SendMessage(WM_KEYUP, vk, info);
            return gone();
        }
        if (vk && PreTranslateInput(window, WM_KEYDOWN, vk, info))
            return true;
        if (vk)
            window->SendMessage(WM_KEYDOWN, vk, info);
        for (const char32_t ch : key->text().toUcs4()) {
            if (gone())
                break;
            if (!PreTranslateInput(window, WM_CHAR, ch, info))
                window->SendMessage(WM_CHAR, ch, info);
        }
        return gone();
    }
    case QEvent::FocusIn:
        window->SendMessage(WM_SETFOCUS, 0, 0);
        return gone();
    case QEvent::FocusOut:
        window->SendMessage(WM_KILLFOCUS, 0, 0);
        return gone();
    case QEvent::Show:
        if (fitFrameOnShow && widget->isWindow()) {
            fitFrameOnShow = false;
            const QSize frame = widget->frameGeometry().size() - widget->size();
            if (!frame.isNull()) {
                ++programmaticResize;
                widget->resize((widget->size() - frame).expandedTo(QSize(0, 0)));
                --programmaticResize;
            }
        }
        if (!minimumTrack.isEmpty())
            qm::platform::ui::detail::ApplyMinimumTrackSize(window);
        // A top-level window that shows is activated: to the front.
        if (widget->isWindow() && !showWithoutActivation && qm::platform::ui::detail::IsTopLevel(window))
            qm::platform::ui::detail::BringToFront(window);
        window->SendMessage(WM_SHOWWINDOW, TRUE, 0);
        return gone();
    case QEvent::WindowActivate:
        if (qm::platform::ui::detail::IsTopLevel(window))
            qm::platform::ui::detail::BringToFront(window);
        return false;
    case QEvent::Hide:
        // A hidden window keeps no pixels, as on Windows: it is painted
        // whole when it shows again. Its backing image (as large as the
        // window, for each window within it too) would otherwise stay
        // resident for every page the program has left. A device context
        // may still draw into it until the event loop next runs.
        if (QObject* surface = widget->findChild<QObject*>(QLatin1String(qm::platform::ui::detail::kWindowSurfaceName),
                                                            Qt::FindDirectChildrenOnly)) {
            surface->setObjectName(QString());
            surface->deleteLater();
        }
        presentOnly = QRegion();
        window->SendMessage(WM_SHOWWINDOW, FALSE, 0);
        return gone();
    case QEvent::Close:
        // Closing is the window's decision: WM_CLOSE's default destroys it.
        event->ignore();
        window->SendMessage(WM_CLOSE, 0, 0);
        return true;
    default:
        return false;
    }
}

#include "platform/ui/cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/ui/ui_application.h"
#include "wnd_internals.h"

namespace {

// A cursor's handle is its Windows resource number.
Qt::CursorShape ShapeOf(uintptr_t id, bool* known)
{
    *known = true;
    switch (id) {
    case 32512: return Qt::ArrowCursor;
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: *known = false; return Qt::ArrowCursor;
    }
}

HCURSOR g_current = nullptr;

}  // namespace

HCURSOR LoadCursor(HINSTANCE, LPCTSTR name)
{
    bool known = false;
    ShapeOf(reinterpret_cast<uintptr_t>(name), &known);
    return known ? reinterpret_cast<HCURSOR>(const_cast<char*>(name)) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    qm::platform::ui::EnsureApplication();
    const HCURSOR old = g_current;
    bool known = false;
    const Qt::CursorShape shape = ShapeOf(reinterpret_cast<uintptr_t>(cursor), &known);
    // Inside WM_SETCURSOR the cursor is the window's own, as on Windows it
    // holds while the mouse stays over the window.
    if (QWidget* target = qm::platform::ui::detail::CursorTarget()) {
        if (cursor && known)
            target->setCursor(QCursor(shape));
        else
            target->unsetCursor();
        return old;
    }
    if (cursor && known) {
        if (g_current)
            QGuiApplication::changeOverrideCursor(QCursor(shape));
        else
            QGuiApplication::setOverrideCursor(QCursor(shape));
        g_current = cursor;
    } else if (!cursor && g_current) {
        QGuiApplication::restoreOverrideCursor();
        g_current = nullptr;
    }
    return old;
}

HCURSOR GetCursor()
{
    return g_current;
}

CWaitCursor::CWaitCursor()
{
    qm::platform::ui::EnsureApplication();
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_active = true;
}

CWaitCursor::~CWaitCursor()
{
    Restore();
}

void CWaitCursor::Restore()
{
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
    m_active = false;
}

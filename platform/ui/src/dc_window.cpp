#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "dc_impl.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/wnd.h"
#include "wnd_internals.h"

namespace {

// The pixels of one window, owned by its widget.
class WindowSurface : public QObject {
public:
    explicit WindowSurface(QWidget* widget) : QObject(widget)
    {
        setObjectName(QLatin1String(qm::platform::ui::detail::kWindowSurfaceName));
    }
    QImage image;
};

QImage* SurfaceOf(CWnd* window)
{
    QWidget* widget = window ? window->GetWidget() : nullptr;
    if (!widget)
        return nullptr;
    auto* surface = widget->findChild<WindowSurface*>(QLatin1String(qm::platform::ui::detail::kWindowSurfaceName),
                                                      Qt::FindDirectChildrenOnly);
    if (!surface)
        surface = new WindowSurface(widget);
    const QSize size = widget->size().expandedTo(QSize(1, 1));
    if (surface->image.size() != size) {
        // Keeps what was drawn where it still fits; new parts start in the
        // widget's background colour, as Qt would have filled them.
        QImage grown(size, QImage::Format_RGB32);
        grown.fill(widget->palette().color(widget->backgroundRole()));
        if (!surface->image.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, surface->image);
        }
        grown.setDotsPerMeterX(3780);
        grown.setDotsPerMeterY(3780);
        surface->image = std::move(grown);
    }
    return &surface->image;
}

CWnd* g_eraseWindow = nullptr;

// The erase step draws into the backing image; the paint DC (or, when
// OnPaint makes none, the release below) shows it.
CDC* MakeEraseDC(CWnd* window)
{
    g_eraseWindow = window;
    QImage* image = SurfaceOf(window);
    if (!image)
        return nullptr;
    auto* dc = new CDC;
    dc->AttachImage(image);
    CRect r = window->GetPaintRect();
    dc->IntersectClipRect(&r);
    return dc;
}

void ReleaseEraseDC(CDC* dc)
{
    if (dc && dc->HasDrawn() && g_eraseWindow && g_eraseWindow->IsInPaint()) {
        CRect r = g_eraseWindow->GetPaintRect();
        qm::ui::PresentWindowSurface(g_eraseWindow, r);
    }
    g_eraseWindow = nullptr;
    delete dc;
}

}  // namespace

namespace qm::ui {

void RegisterWindowDCs()
{
    static const bool done = [] {
        qm::platform::ui::SetEraseDCFactory(&MakeEraseDC, &ReleaseEraseDC);
        return true;
    }();
    (void)done;
}

void PresentWindowSurface(CWnd* window, const RECT& area)
{
    QWidget* widget = window ? window->GetWidget() : nullptr;
    QImage* image = SurfaceOf(window);
    if (!widget || !image || !window->IsInPaint())
        return;
    QRect r(area.left, area.top, area.right - area.left, area.bottom - area.top);
    QPainter p(widget);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(r.topLeft(), *image, r);
}

}  // namespace qm::ui

CWindowDC::CWindowDC(CWnd* window)
{
    QImage* image = SurfaceOf(window);
    if (!image)
        return;
    m_window = window;
    AttachImage(image);
}

CWindowDC::~CWindowDC()
{
    // Only drawing asks to be shown; measuring leaves the window alone. The
    // drawing reaches the screen as it is, without OnPaint over it.
    if (m_window && m_window->GetWidget() && HasDrawn())
        qm::platform::ui::detail::RequestPresent(m_window, m_window->GetWidget()->rect());
}

CPaintDC::CPaintDC(CWnd* window)
{
    QImage* image = SurfaceOf(window);
    if (!image)
        return;
    m_window = window;
    AttachImage(image);
    CRect r = window->IsInPaint() ? window->GetPaintRect() : CRect(0, 0, image->width(), image->height());
    IntersectClipRect(&r);
    m_ps.hdc = GetSafeHdc();
    m_ps.fErase = FALSE;
    m_ps.rcPaint = r;
}

CPaintDC::~CPaintDC()
{
    if (!m_window)
        return;
    if (!HasDrawn())
        return;
    if (m_window->IsInPaint())
        qm::ui::PresentWindowSurface(m_window, m_ps.rcPaint);
    else if (m_window->GetWidget())
        m_window->GetWidget()->update();
}

namespace {
// Windows erase through a device context from the start (this file is linked
// into every program that makes a device context).
const bool g_windowDCsRegistered = (qm::ui::RegisterWindowDCs(), true);
}  // namespace

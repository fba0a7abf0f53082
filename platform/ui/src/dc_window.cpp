#include <QPainter>
#include <QWidget>

#include "dc_impl.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/wnd.h"
#include "window_surface.h"
#include "wnd_internals.h"

namespace {

using qm::platform::ui::detail::KeptSurfaceOf;
using qm::platform::ui::detail::PaintSurfaceOf;

// The erase step draws into the paint's image; the paint DC (or, when
// OnPaint makes none, the release below) shows it. Most controls erase
// nothing: the image is fetched only when the handler draws.
class EraseDC : public CDC {
public:
    explicit EraseDC(CWnd* window) : m_window(window)
    {
        const CRect r = window->GetPaintRect();
        AttachImageOnDemand(&EraseDC::FetchSurface, this, &r);
    }
    CWnd* Window() const { return m_window; }

private:
    static QImage* FetchSurface(void* context) { return PaintSurfaceOf(static_cast<EraseDC*>(context)->m_window); }
    CWnd* m_window;
};

CDC* MakeEraseDC(CWnd* window)
{
    return window && window->GetWidget() ? new EraseDC(window) : nullptr;
}

void ReleaseEraseDC(CDC* dc)
{
    // Only the layer's erase step releases here, and it made this context.
    auto* erase = static_cast<EraseDC*>(dc);
    if (erase && erase->HasDrawn() && erase->Window()->IsInPaint()) {
        CRect r = erase->Window()->GetPaintRect();
        qm::ui::PresentWindowSurface(erase->Window(), r);
    }
    delete erase;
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
    QImage* image = qm::platform::ui::detail::ShownSurfaceOf(window);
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
    if (!window || !window->GetWidget())
        return;
    m_window = window;
    m_handle = window->GetSafeHwnd();
    // Measuring needs no pixels: the window keeps an image of its own only
    // once this context draws on it or reads it.
    AttachImageOnDemand(&CWindowDC::FetchSurface, this);
}

QImage* CWindowDC::FetchSurface(void* context)
{
    auto* dc = static_cast<CWindowDC*>(context);
    // The window may have gone since the context was made.
    return CWnd::FromHandle(dc->m_handle) == dc->m_window ? KeptSurfaceOf(dc->m_window) : nullptr;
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
    // Outside a paint it draws as a window DC does, on the window's own pixels.
    QImage* image = window && window->IsInPaint() ? PaintSurfaceOf(window) : KeptSurfaceOf(window);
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

#include "window_surface.h"

#include <QBackingStore>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <memory>

#include "platform/ui/wnd.h"
#include "qt_rect.h"
#include "scratch_images.h"
#include "wnd_internals.h"

namespace {

using qm::platform::ui::detail::kWindowSurfaceName;
using qm::platform::ui::detail::ScratchImage;

// The pixels of one window, a child of its widget (the hide handler lets it
// go by its name). With a scratch, the image is a view of the paint's
// borrowed buffer and goes with the paint.
class WindowSurface : public QObject {
public:
    explicit WindowSurface(QWidget* widget) : QObject(widget) { setObjectName(QLatin1String(kWindowSurfaceName)); }
    QImage image;
    std::unique_ptr<ScratchImage> scratch;
};

WindowSurface* FindSurface(QWidget* widget)
{
    return widget ? widget->findChild<WindowSurface*>(QLatin1String(kWindowSurfaceName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QColor Background(QWidget* widget)
{
    return widget->palette().color(widget->backgroundRole());
}

QImage BlankImage(QWidget* widget, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Background(widget));
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

QSize SizeOf(QWidget* widget)
{
    return widget->size().expandedTo(QSize(1, 1));
}

// What the screen shows of the widget: Qt's backing store of its top-level
// window, when it is an image that holds the window's pixels.
const QImage* ScreenOf(QWidget* widget)
{
    if (!widget->isVisible())
        return nullptr;
    QWindow* window = widget->window()->windowHandle();
    QBackingStore* store = widget->backingStore();
    if (!window || !window->isExposed() || !store)
        return nullptr;
    QPaintDevice* device = store->paintDevice();
    return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
}

// The widget's pixels as the screen shows them; the background colour where
// it shows none.
QImage ShownPixels(QWidget* widget)
{
    QImage image = BlankImage(widget, SizeOf(widget));
    if (const QImage* screen = ScreenOf(widget)) {
        const qreal ratio = screen->devicePixelRatio();
        const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
        const QRect inScreen = QRect(at, image.size()).intersected(QRect(QPoint(0, 0), screen->deviceIndependentSize().toSize()));
        if (!inScreen.isEmpty()) {
            const QRectF source(inScreen.x() * ratio, inScreen.y() * ratio, inScreen.width() * ratio,
                                inScreen.height() * ratio);
            QPainter p(&image);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(QRectF(inScreen.translated(-at)), *screen, source);
        }
    }
    return image;
}

// The parts of the widget that its shown child windows cover.
QRegion ChildrenArea(QWidget* widget)
{
    QRegion area;
    for (QWidget* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisible())
            area += child->geometry();
    return area.intersected(widget->rect());
}

// A kept image follows its window's size: what was drawn stays where it
// still fits, new parts start in the widget's background colour, as Qt
// would have filled them.
QImage* Fitted(WindowSurface* surface, QWidget* widget)
{
    const QSize size = SizeOf(widget);
    if (surface->image.size() != size) {
        QImage grown = BlankImage(widget, size);
        if (!surface->image.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, surface->image);
        }
        surface->image = std::move(grown);
    }
    return &surface->image;
}

}  // namespace

namespace qm::platform::ui::detail {

QImage* PaintSurfaceOf(CWnd* window)
{
    QWidget* widget = window ? window->GetWidget() : nullptr;
    if (!widget)
        return nullptr;
    WindowSurface* surface = FindSurface(widget);
    if (surface)
        return surface->scratch ? &surface->image : Fitted(surface, widget);
    surface = new WindowSurface(widget);
    if (!window->IsInPaint() || !ScreenOf(widget))
        return Fitted(surface, widget);
    surface->scratch = std::make_unique<ScratchImage>(SizeOf(widget));
    surface->image = surface->scratch->View();
    // Only the paint's rectangle is drawn and shown; it starts as a new
    // window's pixels do, so nothing of an earlier borrower can show.
    QPainter p(&surface->image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(ToQRect(window->GetPaintRect()), Background(widget));
    return &surface->image;
}

QImage* KeptSurfaceOf(CWnd* window)
{
    QWidget* widget = window ? window->GetWidget() : nullptr;
    if (!widget)
        return nullptr;
    QPointer<WindowSurface> surface = FindSurface(widget);
    if (surface && !surface->scratch)
        return Fitted(surface, widget);
    const bool onScreen = ScreenOf(widget) != nullptr;
    QImage kept = ShownPixels(widget);
    // The screen shows the shown children there, not the window's own pixels.
    QRegion underChildren = onScreen ? ChildrenArea(widget) : QRegion();
    if (window->IsInPaint()) {
        const QRect painted = ToQRect(window->GetPaintRect()).intersected(kept.rect());
        if (surface) {
            // Drawn on in its own paint: what the paint drew so far joins what
            // the screen shows around it. The device contexts of the paint keep
            // drawing on the same image object, now the window's own.
            QPainter p(&kept);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(painted.topLeft(), surface->image, painted);
        }
        // Its own pixels under the children come with a paint of those parts
        // after this one (a paint cannot run inside itself).
        underChildren -= painted;
        if (!underChildren.isEmpty()) {
            NotePaintPending(window);
            widget->update(underChildren);
            underChildren = QRegion();
        }
    }
    if (!surface)
        surface = new WindowSurface(widget);
    surface->image = std::move(kept);
    surface->scratch.reset();
    if (!underChildren.isEmpty())
        PaintOwnPixels(window, underChildren);
    return surface ? &surface->image : nullptr;
}

QImage* ShownSurfaceOf(CWnd* window)
{
    WindowSurface* surface = FindSurface(window ? window->GetWidget() : nullptr);
    return surface && !surface->image.isNull() ? &surface->image : nullptr;
}

bool KeepsSurface(QWidget* widget)
{
    const WindowSurface* surface = FindSurface(widget);
    return surface && !surface->scratch;
}

void EndPaintSurface(QWidget* widget)
{
    WindowSurface* surface = FindSurface(widget);
    if (surface && surface->scratch)
        delete surface;
}

}  // namespace qm::platform::ui::detail

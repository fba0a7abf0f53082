#include "utility_ui/screen_capture.h"

#include <QImage>

#include "imaging/qimage_bridge.h"
#include "utility_ui/window_placement_fit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QRect VirtualScreen()
{
    QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->virtualGeometry() : QRect();
}

CRect ToCRect(const QRect& rect)
{
    return CRect(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
}

}  // namespace

namespace {

std::unique_ptr<QImage> CaptureScreenRect(CRect& rect)
{
    if (rect.IsRectEmpty())
        return nullptr;
    // Windows repaint before they are copied.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    const QRect area = VirtualScreen();
    if (area.isEmpty())
        return nullptr;
    OSPFitRectToArea(rect, nullptr, ToCRect(area));
    if (rect.IsRectEmpty())
        return nullptr;
    auto image = std::make_unique<QImage>(rect.Width(), rect.Height(), QImage::Format_RGB888);
    if (image->isNull())
        return nullptr;
    image->fill(Qt::black);
    // Each screen contributes the part of the rectangle that it shows.
    const QRect wanted(rect.left, rect.top, rect.Width(), rect.Height());
    QPainter painter(image.get());
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect part = wanted.intersected(screen->geometry());
        if (part.isEmpty())
            continue;
        const QPoint local = part.topLeft() - screen->geometry().topLeft();
        const QPixmap copy = screen->grabWindow(0, local.x(), local.y(), part.width(), part.height());
        painter.drawPixmap(part.topLeft() - wanted.topLeft(), copy);
    }
    painter.end();
    return image;
}

std::unique_ptr<QImage> CaptureWindow(QWidget* window)
{
    QWidget* topLevel = window->window();
    topLevel->raise();
    topLevel->activateWindow();
    window->raise();
    window->repaint();
    const QPoint clientOrigin = window->mapToGlobal(QPoint(0, 0));
    const QRect area = window->isWindow() ? window->frameGeometry() : QRect(clientOrigin, window->size());
    CRect rect = ToCRect(area);
    auto image = CaptureScreenRect(rect);
    if (!image)
        return nullptr;
    // The window's own rendering goes over its client area: a compositor
    // may not have shown the raised window yet, and windows of other
    // programs can still cover it.
    const QPixmap client = window->grab();
    QPainter painter(image.get());
    painter.drawPixmap(clientOrigin - QPoint(rect.left, rect.top), client);
    return image;
}

// The picture as the image library's 24-bit image.
std::unique_ptr<COIPImage> ToImage(const std::unique_ptr<QImage>& image)
{
    if (!image)
        return nullptr;
    return std::unique_ptr<COIPImage>(OIPImageFromQImage(*image));
}

}  // namespace

std::unique_ptr<COIPImage> OSPCaptureScreenRect(CRect& rect)
{
    return ToImage(CaptureScreenRect(rect));
}

std::unique_ptr<COIPImage> OSPCaptureDesktop()
{
    CRect rect = ToCRect(VirtualScreen());
    return OSPCaptureScreenRect(rect);
}

std::unique_ptr<COIPImage> OSPCaptureWindow(QWidget* window)
{
    if (window == nullptr || !window->isVisible())
        return OSPCaptureDesktop();
    return ToImage(CaptureWindow(window));
}

// Shared pieces of the tree tests: a parent that records the trees'
// notifications, real mouse events with keyboard modifiers, and the
// window's painted pixels.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "controls/tree_control.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/event_loop.h"

namespace qm::test {

// Stands in for the dialog around a tree and for the user in front of it. TreeParent stores the
// trees' notifications as TreeNotice records in order of arrival, the mouse and wheel helpers send
// Qt events straight to a window's widget, and Paint with PixelAt reads back the result. Events
// are handled before the helper returns, but notifications are posted, so a test calls Settle
// before it looks at notices, and clears the list before the action it wants to watch.
struct TreeNotice {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const TreeNotice&) const = default;
};

class TreeParent : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Relies on the notification numbers forming one unbroken range from PRESSED to RELEASED.
        // These messages end here and do not reach CWnd.
        if (message >= OCTRLP_TVN_PRESSED && message <= OCTRLP_TVN_RELEASED) {
            notices.push_back({message, wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Lets the posted notifications arrive.
    // Delivers what was posted (posts made while delivering too), then lets
    // timers and paints run for a moment.
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::sendPostedEvents();
        // The condition never holds, so this waits for the full time.
        RunUntil([] { return false; }, 30);
    }
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> messages;
        for (const TreeNotice& notice : notices)
            messages.push_back(notice.message);
        return messages;
    }
    bool Has(UINT message) const
    {
        for (const TreeNotice& notice : notices)
            if (notice.message == message)
                return true;
        return false;
    }
    std::vector<TreeNotice> notices;
};

inline HTREEITEM AsHandle(WPARAM wParam) { return reinterpret_cast<HTREEITEM>(wParam); }

inline void Mouse(CWnd& window, QEvent::Type type, CPoint point, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt reports the buttons held after the event. A move reports none even during a drag, so the
    // control has to remember the drag from its press.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                         ? Qt::NoButton
                                         : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(point.x, point.y), QPointF(point.x, point.y),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
    QCoreApplication::sendEvent(window.GetWidget(), &event);
}

inline void LeftClick(CWnd& window, CPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Mouse(window, QEvent::MouseButtonPress, point, Qt::LeftButton, modifiers);
    Mouse(window, QEvent::MouseButtonRelease, point, Qt::LeftButton, modifiers);
}

inline void Wheel(CWnd& window, CPoint point, int delta)
{
    // A wheel notch is 120 units, and a negative delta turns towards the user, which scrolls down.
    QWheelEvent event(QPointF(point.x, point.y), QPointF(point.x, point.y), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.GetWidget(), &event);
}

// What the window paints now.
inline QImage Paint(CWnd& window)
{
    QImage image(window.GetWidget()->size(), QImage::Format_RGB32);
    // A new QImage has undefined contents; black makes places that the window leaves unpainted
    // show up the same way each time.
    image.fill(Qt::black);
    window.GetWidget()->render(&image);
    return image;
}

inline COLORREF PixelAt(const QImage& image, int x, int y)
{
    // QRgb keeps red in the high colour byte and COLORREF in the low one, so the channels are
    // repacked to compare with RGB and GetSysColor values.
    const QRgb rgb = image.pixel(x, y);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

}  // namespace qm::test

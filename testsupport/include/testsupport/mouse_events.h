// Real Qt mouse events for the tests of windows: they reach a window the way
// the user's mouse does, through the UI layer's event translation.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>

#include "platform/ui/wnd.h"

namespace qm::test {

// A press, release or move at a client point of the window.
inline void SendMouse(CWnd& window, QEvent::Type type, CPoint point, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(point.x, point.y), QPointF(point.x, point.y),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window.GetWidget(), &event);
}

inline void Click(CWnd& window, CPoint point)
{
    SendMouse(window, QEvent::MouseButtonPress, point);
    SendMouse(window, QEvent::MouseButtonRelease, point);
}

}  // namespace qm::test

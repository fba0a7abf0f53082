// Shared pieces of the viewing windows' tests: running an action once a
// modal window shows, and finding a client point by a hit test.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

#include "platform/ui/wnd.h"

namespace qm::test {

// Runs the action once the window exists and shows (a modal run's window is
// made inside DoModal).
inline void WhenShown(CWnd& window, std::function<void()> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &window, action] {
        if (!window.GetSafeHwnd() || !window.GetWidget() || !window.GetWidget()->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

// The first client point of the rectangle for which the test holds.
inline bool FindPoint(const CRect& area, const std::function<bool(CPoint)>& test, CPoint& found)
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (test(CPoint(x, y))) {
                found = CPoint(x, y);
                return true;
            }
    return false;
}

}  // namespace qm::test

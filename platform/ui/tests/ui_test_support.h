// Shared helpers of the UI layer's tests.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

#include "platform/ui/ui_application.h"

// Runs the event loop until the condition holds; false when it never does
// (the limit only keeps a broken build from hanging the test run).
inline bool RunUntil(const std::function<bool()>& condition, int limitMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

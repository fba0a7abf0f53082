// Event-loop helper of the tests that run Qt: only those include it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace qm::test {

// Runs the event loop until the condition holds; false when it never does
// (the limit only keeps a broken build from hanging the test run).
inline bool RunUntil(const std::function<bool()>& condition, int limitMs = 60000)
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

}  // namespace qm::test

// Event-loop helper of the tests that run Qt: only those include it.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace qm::test {

// Runs the event loop until the condition holds; false when it never does
// (the limit only keeps a broken build from hanging the test run).
// The loop sleeps until an event comes instead of polling for one: a test
// that spins takes a processor from the peer, the program or the other tests
// it waits on (CI runs them two to a processor). A short timer wakes it for
// a condition that no event of this thread announces (a peer's file,
// another thread's flag), so it is seen as soon as before. A thread without
// an event loop only sleeps between its looks.
inline bool RunUntil(const std::function<bool()>& condition, int limitMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    if (QCoreApplication::instance() == nullptr || QAbstractEventDispatcher::instance() == nullptr) {
        while (!condition()) {
            if (clock.elapsed() > limitMs)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    QTimer wake;
    wake.start(2);
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for the time given, for events already under way to
// arrive (sleeping between them, as RunUntil does).
inline void RunFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    RunUntil([&clock, ms] { return clock.elapsed() >= ms; }, ms + 1000);
}

}  // namespace qm::test

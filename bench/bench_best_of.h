// The best of three timed runs, each after its own preparation (which is not
// timed), so that one disturbed run on a shared machine does not set the figure.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

inline double BestMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

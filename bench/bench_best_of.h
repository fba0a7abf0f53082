// The best of five timed runs after one untimed warm-up run, each after its
// own preparation (which is not timed), so that first-use costs and one
// disturbed run on a shared machine do not set the figure.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

inline double BestMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    prepare();
    work();
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

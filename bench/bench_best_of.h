// One side's time for a piece of work: a warm-up run, then the best of five
// runs, each call after its own preparation (which is not timed), so that
// first-use costs and one disturbed run on a shared machine do not set the
// figure. Work shorter than 10 ms is called several times within a run and
// the run's figure is the time per call.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

inline double BestMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    const auto call = [&] {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const double warm = call();
    const int calls = warm >= 10 ? 1 : std::min(1000, static_cast<int>(10 / std::max(warm, 0.01)) + 1);
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        double total = 0;
        for (int i = 0; i < calls; ++i)
            total += call();
        best = std::min(best, total / calls);
    }
    return best;
}

// One side's time for a piece of work, measured as every imaging benchmark
// compares: a warm-up run, then the best of five back-to-back runs; work
// shorter than 10 ms is repeated within a run and timed per call, so that
// the clock's and the scheduler's grain do not set the figure.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

inline double WarmBestMs(const std::function<void()>& work)
{
    const auto timed = [&](int calls) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        return took.count() / calls;
    };
    const double warm = timed(1);
    const int calls = warm >= 10 ? 1 : std::min(1000, int(10 / std::max(warm, 0.01)) + 1);
    double best = 1e300;
    for (int round = 0; round < 5; ++round)
        best = std::min(best, timed(calls));
    return best;
}

// One side's time for a piece of work, measured as every benchmark
// compares: a warm-up run, then the best of five runs, so that first-use
// costs and one disturbed run on a shared machine do not set the figure.
// Work shorter than 10 ms is called several times within a run and the
// run's figure is the time per call, so that the clock's and the
// scheduler's grain do not set it either.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace bench_best_of_detail {

// `run(calls)` makes one run of that many calls and answers its time per call.
inline double BestOfFive(const std::function<double(int)>& run)
{
    const double warm = run(1);
    const int calls = warm >= 10 ? 1 : std::min(1000, static_cast<int>(10 / std::max(warm, 0.01)) + 1);
    double best = 1e300;
    for (int round = 0; round < 5; ++round)
        best = std::min(best, run(calls));
    return best;
}

inline double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench_best_of_detail

// Each call after its own preparation, which is not timed.
inline double BestMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    return bench_best_of_detail::BestOfFive([&](int calls) {
        double total = 0;
        for (int i = 0; i < calls; ++i) {
            prepare();
            const auto start = std::chrono::steady_clock::now();
            work();
            total += bench_best_of_detail::MsSince(start);
        }
        return total / calls;
    });
}

// Work that needs no preparation: a run's calls are timed back to back.
inline double BestMs(const std::function<void()>& work)
{
    return bench_best_of_detail::BestOfFive([&](int calls) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            work();
        return bench_best_of_detail::MsSince(start) / calls;
    });
}

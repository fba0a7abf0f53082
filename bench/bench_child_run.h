// One side of a benchmark run in a child process of its own, so that each
// side's peak memory can be told apart: its time comes back through a pipe,
// its peak resident memory from wait4.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

struct ChildRun {
    double milliseconds;
    double peakMiB;
    // The peak of the side's own timed part over what was resident when it
    // began, as the side measured it (ChildStepPeakMiB); negative when it
    // measured none.
    double stepPeakMiB = -1;
    // The child's processor time, user and system, in milliseconds: unlike
    // the elapsed time it leaves out the waits on a peer.
    double cpuMilliseconds = 0;
};

// Set by a side in its child to the peak memory of its timed part over what
// was resident when the part began (bench_peak_memory.h), in MiB: the whole
// child's peak also holds what the side built before it (a program's
// windows, say), which the other side may not need for the same work.
inline double& ChildStepPeakMiB()
{
    static double value = -1;
    return value;
}

// A side that times its own work (its set-up left out) answers the
// milliseconds of that work, or a negative number on failure, which ends
// the benchmark.
inline ChildRun RunTimedInChild(const std::function<double()>& side)
{
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "benchmark: %s\n", what);
        std::exit(1);
    };
    int channel[2];
    if (pipe(channel) != 0)
        fail("pipe");
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0)
        fail("fork");
    if (child == 0) {
        close(channel[0]);
        const double took = side();
        if (took < 0)
            _exit(3);
        const double sent[2] = {took, ChildStepPeakMiB()};
        _exit(write(channel[1], sent, sizeof sent) == sizeof sent ? 0 : 2);
    }
    close(channel[1]);
    double received[2] = {0, -1};
    const bool got = read(channel[0], received, sizeof received) == sizeof received;
    const double took = received[0];
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("a side failed");
    const auto milliseconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return {took, usage.ru_maxrss / 1024.0, received[1], milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime)};
}

// The side returns false on failure, which ends the benchmark; its whole
// run is timed.
inline ChildRun RunInChild(const std::function<bool()>& side)
{
    return RunTimedInChild([&] {
        const auto start = std::chrono::steady_clock::now();
        if (!side())
            return -1.0;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    });
}

// The best time of several child runs, with that run's peak memory.
inline ChildRun BestChildRun(int rounds, const std::function<bool()>& side)
{
    ChildRun best{1e300, 0};
    for (int i = 0; i < rounds; ++i) {
        const ChildRun run = RunInChild(side);
        if (run.milliseconds < best.milliseconds)
            best = run;
    }
    return best;
}


inline ChildRun BestTimedChildRun(int rounds, const std::function<double()>& side)
{
    ChildRun best{1e300, 0};
    for (int i = 0; i < rounds; ++i) {
        const ChildRun run = RunTimedInChild(side);
        if (run.milliseconds < best.milliseconds)
            best = run;
    }
    return best;
}

// The process's peak resident memory, for the benchmarks' last line.
#pragma once

#include <sys/resource.h>

#include <cstdio>

// Peak resident memory so far, in KiB.
inline long PeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

inline void PrintPeakMemory()
{
    std::printf("peak memory: %.1f MiB\n", static_cast<double>(PeakKb()) / 1024.0);
}

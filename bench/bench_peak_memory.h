// The process's peak resident memory, for the benchmarks' last line.
#pragma once

#include <sys/resource.h>

#include <cstdio>

inline void PrintPeakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

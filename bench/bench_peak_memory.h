// The process's peak resident memory, for the benchmarks' last line.
#pragma once

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

// The resident high-water mark starts again from what is resident now, so
// one step's peak can be read on its own.
inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The resident high-water mark since the last reset, in KiB (VmHWM).
inline long PeakKibSinceReset()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

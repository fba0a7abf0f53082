// The fuzz targets' harnesses, all linked into one program: each by the name
// of its target, with its entry point and, where it has them, its own
// initialisation and leak suppressions. The table is written by the build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::fuzz {

struct Harness {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
    int (*initialize)(int* argc, char*** argv);
    const char* (*lsanSuppressions)();
};

extern const Harness kHarnesses[];
extern const size_t kHarnessCount;

}  // namespace qm::fuzz

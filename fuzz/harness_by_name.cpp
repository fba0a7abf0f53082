// libFuzzer's entry points for the program that holds every fuzz target: the
// program is started through a link named after a target (fuzz_<what>), and
// runs that target's harness only. libFuzzer starts its own child processes
// (fork, merge and minimize modes) by the same argv[0], so they run the same
// harness. Only the chosen harness's initialisation runs and only its leak
// suppressions apply, so one harness's process-wide setup (the offscreen Qt
// platform, the application object) never reaches another's run.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "harness_by_name.h"

namespace {

const qm::fuzz::Harness* Find(const char* name)
{
    for (size_t i = 0; i < qm::fuzz::kHarnessCount; ++i) {
        if (std::strcmp(qm::fuzz::kHarnesses[i].name, name) == 0)
            return &qm::fuzz::kHarnesses[i];
    }
    return nullptr;
}

// The harness the program's own name names; glibc keeps that name from before
// any static initialiser, so LeakSanitizer may ask at any time.
const qm::fuzz::Harness* Chosen()
{
    static const qm::fuzz::Harness* const chosen = Find(program_invocation_short_name);
    return chosen;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const qm::fuzz::Harness* harness = Chosen();
    if (!harness) {
        std::fprintf(stderr,
                     "%s is not the name of a fuzz target; run a target through its link of the same name beside "
                     "this program:\n",
                     program_invocation_short_name);
        for (size_t i = 0; i < qm::fuzz::kHarnessCount; ++i)
            std::fprintf(stderr, "  %s\n", qm::fuzz::kHarnesses[i].name);
        std::exit(2);
    }
    return harness->initialize ? harness->initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return Chosen()->testOneInput(data, size);
}

extern "C" const char* __lsan_default_suppressions()
{
    const qm::fuzz::Harness* harness = Chosen();
    return harness && harness->lsanSuppressions ? harness->lsanSuppressions() : "";
}

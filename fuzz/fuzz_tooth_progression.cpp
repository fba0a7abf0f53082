// libFuzzer target for the tooth progression reader: arbitrary bytes read or
// fail, a failed read leaves the progression empty, and what was read never
// holds more steps than the file's length can carry.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_scratch_file.h"
#include "controls/tooth_progression.h"
#include "utility/last_error.h"

namespace {

const char* ScratchPath()
{
    return qm::fuzz::ScratchPath("qm-fuzz-progression");
}

using qm::fuzz::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::WriteScratch(ScratchPath(), data, size);
    COSPToothProgression progression;
    if (progression.Read(ScratchPath())) {
        Require(size >= 20 + progression.entries.size() * sizeof(_OSPToothProgressionEntry));
    } else {
        Require(!OSPLastError.IsEmpty());
        Require(progression.entries.empty() && progression.name.IsEmpty());
        Require(progression.textAssociations.GetCount() == 0);
    }
    return 0;
}

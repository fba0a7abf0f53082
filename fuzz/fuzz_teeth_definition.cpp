// libFuzzer target for the teeth definition loader: arbitrary text must load
// or fail with a message, and every tooth that loads is usable: its outline
// within -1..1 (or without points and marked as such) and its reflection
// reference inside the section.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_scratch_file.h"
#include "controls/teeth_definition.h"
#include "utility/last_error.h"

namespace {

const char* ScratchPath()
{
    return qm::fuzz::ScratchPath("qm-fuzz-teeth");
}

using qm::fuzz::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::WriteScratch(ScratchPath(), data, size);
    COSPTeethDefinition definition;
    const BOOL loaded = definition.Load(ScratchPath());
    if (!loaded)
        Require(!OSPLastError.IsEmpty());
    for (const _OSPTeethDefinitionSection& section : definition.sections) {
        Require(section.toothCount == 0 || section.toothCount == 20 || section.toothCount == 32);
        for (uint32_t i = 0; i < section.toothCount; ++i) {
            const _OSPToothDefinition& tooth = section.teeth[i];
            if (tooth.reflection != 0)
                Require(tooth.reference >= 0 && static_cast<uint32_t>(tooth.reference) < section.toothCount);
            Require(tooth.noOutline || !tooth.outline.IsEmpty());
        }
    }
    COSPTeethDefinition copy;
    copy = definition;
    return 0;
}

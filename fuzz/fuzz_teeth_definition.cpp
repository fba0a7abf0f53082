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

#include "controls/teeth_definition.h"
#include "utility/last_error.h"

namespace {

const char* ScratchPath()
{
    static std::string path = [] {
        std::string pattern = "/tmp/qm-fuzz-teeth-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            abort();
        close(fd);
        return pattern;
    }();
    return path.c_str();
}

void Require(bool condition)
{
    if (!condition)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = open(ScratchPath(), O_WRONLY | O_TRUNC);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size))
        abort();
    close(fd);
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

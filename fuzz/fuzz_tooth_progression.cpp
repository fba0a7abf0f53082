// libFuzzer target for the tooth progression reader: arbitrary bytes read or
// fail, a failed read leaves the progression empty, and what was read never
// holds more steps than the file's length can carry.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/tooth_progression.h"
#include "utility/last_error.h"

namespace {

const char* ScratchPath()
{
    static std::string path = [] {
        std::string pattern = "/tmp/qm-fuzz-progression-XXXXXX";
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

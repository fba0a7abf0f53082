// libFuzzer target for the tooth progression reader and writer: arbitrary
// bytes read or fail, a failed read leaves the progression empty, and what
// was read never holds more steps than the file's length can carry; what was
// read is written, read again and must come back equal.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
        static const std::string copyPath = std::string(ScratchPath()) + ".copy";
        COSPToothProgression copy(progression);
        Require(copy.Write(copyPath.c_str()));
        COSPToothProgression again;
        Require(again.Read(copyPath.c_str()));
        Require(again.name == progression.name && again.description == progression.description);
        Require(again.entries.size() == progression.entries.size());
        Require(progression.entries.empty() ||
                std::memcmp(again.entries.data(), progression.entries.data(),
                            progression.entries.size() * sizeof(_OSPToothProgressionEntry)) == 0);
        Require(again.textAssociations.GetCount() == progression.textAssociations.GetCount());
        for (INT_PTR i = 0; i < again.textAssociations.GetCount(); ++i)
            Require(again.textAssociations.GetAt(i).key == progression.textAssociations.GetAt(i).key &&
                    std::strcmp(again.textAssociations.GetAt(i).text, progression.textAssociations.GetAt(i).text) ==
                        0);
    } else {
        Require(!OSPLastError.IsEmpty());
        Require(progression.entries.empty() && progression.name.IsEmpty());
        Require(progression.textAssociations.GetCount() == 0);
    }
    return 0;
}

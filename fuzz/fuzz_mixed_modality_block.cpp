// libFuzzer target for the mixed-modality block of the per-computer
// configuration file: the map reads arbitrary bytes as the block; what it
// holds afterwards (rows read, then the built-in rows) is written and read
// back, and must come back the same.
#include <cstddef>
#include <cstdint>

#include "fuzz_scratch_file.h"
#include "pages/mixed_modality_map.h"
#include "platform/crt_file.h"
#include "utility/buffered_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-mixed-modality");
    qm::fuzz::WriteScratch(path, data, size);
    CDisplayStudyMixedModalities map;
    {
        COSPBufferedFile file(51200);
        qm::fuzz::Require(file.OpenRead(path, _SH_DENYNO));
        map.Read(file);
    }
    CStringArray modalities;
    modalities.Add("IO");
    modalities.Add("XC");
    map.Find(modalities);
    {
        COSPBufferedFile file(51200);
        qm::fuzz::Require(file.OpenWrite(path, _SH_DENYNO, TRUE));
        qm::fuzz::Require(map.Write(file));
    }
    CDisplayStudyMixedModalities again;
    COSPBufferedFile file(51200);
    qm::fuzz::Require(file.OpenRead(path, _SH_DENYNO));
    qm::fuzz::Require(again.ReadBlock(file));
    qm::fuzz::Require(again.GetCount() == map.GetCount());
    for (INT_PTR i = 0; i < map.GetCount(); ++i)
        qm::fuzz::Require(IsSameMixedModalityEntry(*map.GetAt(i), *again.GetAt(i)));
    return 0;
}

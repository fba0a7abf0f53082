// libFuzzer target for the UID server reply check and the UID texts:
// arbitrary datagrams through the reply check, and arbitrary texts through
// the validation and the repair (a repaired UID validates unless too long,
// and repairing it again changes nothing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dicom_adapters/uid_generation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CString uid;
    CheckUidServerReply(data, size, uid);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CString input(text.c_str());
    ValidateUid(input);
    const CString repaired = RepairUid(input);
    if (!repaired.IsEmpty() && repaired.GetLength() <= kMaxUidLength && !ValidateUid(repaired))
        abort();
    if (RepairUid(repaired) != repaired)
        abort();
    // The root kept as it stands.
    const size_t half = size / 2;
    const CString root(std::string(reinterpret_cast<const char*>(data), half).c_str());
    RepairUid(input, root);
    CStringArray parts;
    SplitUidComponents(input, parts);
    return 0;
}

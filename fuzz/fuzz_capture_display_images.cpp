// libFuzzer target for the display images capture plug-ins hand the host:
// the input is the plug-in's movable block (a packed DIB as the plug-in
// claims it), run through CreateDisplayImageCallback with an enhancement
// selected (the applier copies the image) and the result packed again. No
// crash, hang or read outside the block.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "capture/host_callbacks.h"
#include "configuration/program_configuration.h"
#include "imaging/image.h"
#include "platform/global_memory.h"

namespace {

COIPImage* CopyImage(BOOL, COIPImage* image, const char*, const tagImageAttributes*, OSPPositionCallback, uint64_t)
{
    return image ? image->Clone(TRUE) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qm::capture::InstallRealTimeFilterApplier(CopyImage);
    theConfiguration.m_defaultRealTimeFilterId = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 22))
        return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return 0;
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    if (HGLOBAL result = qm::capture::CreateDisplayImageCallback(block, nullptr))
        GlobalFree(result);
    GlobalFree(block);
    return 0;
}

// libFuzzer target for packed DIBs in global memory: arbitrary block
// contents give a picture or a clear failure; every part of the DIB is
// checked against the block's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "imaging/dib_conversions.h"
#include "imaging/global_dib.h"
#include "imaging/image.h"
#include "imaging/image16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr)
        return 0;
    if (size != 0)
        std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    std::unique_ptr<COIPImage> image(OIPImageFromGlobalDIB(block));
    if (image && !image->IsValid())
        abort();
    std::unique_ptr<COIPImage16Bit> wide(OIPImage16FromGlobalDIB(block));
    if (wide && !wide->IsValid())
        abort();
    OIPGetGlobalDIBKind(block);
    LONG x = 0;
    LONG y = 0;
    OIPGetGlobalDIBSize(block, &x, &y);
    OIPGetGlobalDIBResolution(block, &x, &y);
    GlobalFree(block);
    return 0;
}

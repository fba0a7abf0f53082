// libFuzzer target for the blocks a host hands to the intraoral filter:
// any bytes (negative or huge sizes, colour counts over 256, short blocks)
// give a new picture or null, and the block is never changed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orvane_io_filter/enhancement.h"
#include "platform/global_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Pictures beyond this many bytes only make the run slow.
    if (size > (1u << 16))
        return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr)
        return 0;
    if (size)
        std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    const orvane_io_filter::Settings settings = orvane_io_filter::Settings::Defaults();
    for (bool stamp : {false, true}) {
        HGLOBAL output = orvane_io_filter::ApplyEnhancement(block, settings, stamp, nullptr);
        if (output)
            GlobalFree(output);
    }
    if (size && std::memcmp(GlobalLock(block), data, size) != 0)
        abort();
    GlobalUnlock(block);
    GlobalFree(block);
    return 0;
}

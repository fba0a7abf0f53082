// libFuzzer target for file-drop blocks: any bytes behind an HDROP give a
// count, paths read within the block and a point, or nothing; DragQueryFile
// never reads past the block's end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/global_memory.h"
#include "platform/ui/shell_drop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr)
        return 0;
    if (size != 0)
        std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    auto drop = reinterpret_cast<HDROP>(block);
    const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    if (count > size)
        abort();
    char buffer[64];
    for (UINT i = 0; i < count && i < 64; ++i) {
        const UINT length = DragQueryFile(drop, i, nullptr, 0);
        if (length > size)
            abort();
        const UINT copied = DragQueryFile(drop, i, buffer, sizeof buffer);
        if (copied >= sizeof buffer || std::strlen(buffer) != copied)
            abort();
    }
    POINT point{};
    DragQueryPoint(drop, &point);
    DragFinish(drop);
    return 0;
}

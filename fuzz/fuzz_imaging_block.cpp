// libFuzzer target for serialised image blocks: arbitrary bytes give an
// image whose block is the bytes used, or −1; never a read past the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "imaging/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's length, so that the address sanitizer
    // sees any read beyond it.
    std::unique_ptr<BYTE[]> block(new BYTE[size ? size : 1]);
    if (size != 0)
        std::memcpy(block.get(), data, size);
    COIPImage* image = nullptr;
    const int used = COIPImage::Deserialize(&image, block.get(), size);
    if ((used < 0) != (image == nullptr) || (used >= 0 && size_t(used) > size))
        abort();
    if (image != nullptr) {
        int again = 0;
        std::unique_ptr<BYTE[]> serialised(image->Serialize(&again));
        // Resolutions of 0 come back as 1; everything else as it was given.
        if (!serialised || again != used || std::memcmp(serialised.get(), block.get(), 12) != 0 ||
            std::memcmp(serialised.get() + 20, block.get() + 20, size_t(used) - 20) != 0)
            abort();
    }
    delete image;
    return 0;
}

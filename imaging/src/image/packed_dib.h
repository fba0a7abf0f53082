// Reading packed DIBs (header, colour table, rows) with every part checked
// against the bytes that are there.
#pragma once

#include <cstddef>

#include "platform/dib_records.h"
#include "platform/global_memory.h"
#include "utility/last_error.h"
#include "utility/translator.h"

class COIPImage;
class COIPImage16Bit;

namespace oip_detail {

struct DibLayout {
    DWORD width = 0;
    DWORD height = 0;
    bool topDown = false;
    DWORD colours = 0;
    size_t tableAt = 0;   // offset of the colour table (or the masks)
    size_t pixelsAt = 0;  // offset of the first row
    size_t rowBytes = 0;
};

// Where the parts of a packed DIB lie, and whether they fit in length bytes.
// Leaves the format messages; false also when the parts do not fit.
bool Lay(const BITMAPINFOHEADER& header, size_t length, DibLayout& layout);
COIPImage* ImageFrom(const BITMAPINFOHEADER* header, size_t length);
COIPImage16Bit* Image16From(const BITMAPINFOHEADER* header, size_t length);

// visit(header, block size) on the locked block, with the texts for a null
// handle and a block that cannot be locked (result {} then).
template <class Visit>
auto WithLockedBlock(HGLOBAL block, Visit visit) -> decltype(visit(nullptr, size_t(0)))
{
    using Result = decltype(visit(nullptr, size_t(0)));
    if (block == nullptr) {
        OSPLastError = OSPTranslate("No image was specified");
        return Result{};
    }
    const size_t size = GlobalSize(block);
    const void* bytes = GlobalLock(block);
    if (bytes == nullptr) {
        OSPLastError = OSPTranslate("Out of memory.  Not enough memory was available to operate on the image.");
        return Result{};
    }
    if (size < sizeof(BITMAPINFOHEADER)) {
        GlobalUnlock(block);
        OSPLastError = OSPTranslate("Invalid image was specified");
        return Result{};
    }
    Result result = visit(static_cast<const BITMAPINFOHEADER*>(bytes), size);
    GlobalUnlock(block);
    return result;
}

}  // namespace oip_detail

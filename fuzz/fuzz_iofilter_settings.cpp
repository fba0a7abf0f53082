// libFuzzer target for the intraoral settings record: any file gives a
// record (short files the defaults for the rest), and one enhancement with
// it gives a picture or null, never a fault, and leaves the input block as
// it was. Sizes whose working planes would take gigabytes are brought down
// to small ones here, so that a run stays within the fuzzer's memory limit;
// the refusal of sizes beyond the limit is tested beside the stages.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_scratch_file.h"
#include "orvane_io_filter/enhancement.h"
#include "orvane_io_filter/io_configuration.h"
#include "platform/dib_records.h"
#include "platform/global_memory.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = qm::fuzz::MakeScratchFolder("qm-fuzz-iofilter");
    return folder;
}

void Tame(SIZE& size)
{
    for (LONG* v : {&size.cx, &size.cy}) {
        const uint32_t u = static_cast<uint32_t>(*v);
        if (u > 64 && u < (1u << 21))
            *v = static_cast<LONG>(u % 64);
    }
}

HGLOBAL GreyBlock(int width, int height)
{
    const int stride = (width + 3) & ~3;
    const size_t bytes = sizeof(BITMAPINFOHEADER) + 256 * 4 + size_t(stride) * height;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 8;
    header->biClrUsed = 256;
    auto* palette = reinterpret_cast<RGBQUAD*>(header + 1);
    for (int i = 0; i < 256; ++i)
        palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    auto* pixels = reinterpret_cast<BYTE*>(palette + 256);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * stride + x] = static_cast<BYTE>((x * 9 + y * 5) ^ (x * y));
    GlobalUnlock(block);
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/Fuzz_OrvaneIOFilter_IADLL.DAT";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    orvane_io_filter::CConfiguration configuration("OrvaneIOFilter");
    // A fresh object has no remembered time, so the file is always read.
    if (!configuration.SetStorageDirectory(Folder().c_str(), "Fuzz"))
        abort();
    orvane_io_filter::Settings& s = configuration.settings;
    for (SIZE* pair : {&s.operationSections, &s.definitionMask, &s.noiseMask, &s.postSharpeningMask})
        Tame(*pair);

    HGLOBAL input = GreyBlock(23, 17);
    const size_t inputBytes = GlobalSize(input);
    std::vector<uint8_t> before(static_cast<const uint8_t*>(GlobalLock(input)),
                                static_cast<const uint8_t*>(GlobalLock(input)) + inputBytes);
    GlobalUnlock(input);
    GlobalUnlock(input);
    for (bool stamp : {false, true}) {
        HGLOBAL output = orvane_io_filter::ApplyEnhancement(input, s, stamp, nullptr);
        if (output)
            GlobalFree(output);
    }
    if (std::memcmp(GlobalLock(input), before.data(), inputBytes) != 0)
        abort();
    GlobalUnlock(input);
    GlobalFree(input);
    return 0;
}

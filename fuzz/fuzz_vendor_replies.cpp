// libFuzzer target for what the vendor SDK hands back to the binding: the
// image record its allocation or conversion answers (the fields the binding
// reads: width, height, planes, bits), the DIB its filter answers (which the
// binding stamps with the input's resolution and the host then decodes),
// and the identity file beside it. The SDK's entry points are the target's
// own functions. Every reply gives a picture or a refusal, never a fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_scratch_file.h"
#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "platform/dib_records.h"
#include "platform/global_memory.h"
#include "tintfilter/svis_layout.h"
#include "tintfilter/vendor_identity.h"
#include "tintfilter/vendor_sdk_iface.h"

namespace {

namespace svis = tintfilter::svis;

struct Reply {
    std::vector<uint8_t> fields;  // 16 bytes over width, height, planes, bits
    std::vector<uint8_t> dib;     // the filter's answer
    bool nullRecord = false;
    bool nullDib = false;
};
Reply g_reply;

void* MakeRecord(int width, int height)
{
    auto* record = static_cast<uint8_t*>(std::calloc(1, svis::kRecordBytes));
    std::memcpy(record + svis::kWidth, g_reply.fields.data(), 16);
    // The buffer holds what was asked for; the binding must not go past it
    // when the record claims more.
    const size_t samples = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    svis::Put<uint16_t*>(record, svis::kSampleBuffer, static_cast<uint16_t*>(std::calloc(samples + 1, 2)));
    return record;
}

void* Alloc(int, int width, int height, int, int) { return g_reply.nullRecord ? nullptr : MakeRecord(width, height); }
void* Convert(HGLOBAL) { return g_reply.nullRecord ? nullptr : MakeRecord(0, 0); }
void Free(void* record)
{
    std::free(svis::Get<uint16_t*>(record, svis::kSampleBuffer));
    std::free(record);
}
HGLOBAL Answer()
{
    if (g_reply.nullDib)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, g_reply.dib.size());
    if (block && !g_reply.dib.empty()) {
        std::memcpy(GlobalLock(block), g_reply.dib.data(), g_reply.dib.size());
        GlobalUnlock(block);
    }
    return block;
}
HGLOBAL FilterIO(void**, int, int, int) { return Answer(); }
HGLOBAL FilterPano(void**, int, int, int, int) { return Answer(); }
HGLOBAL FilterCeph2(void**, int, int) { return Answer(); }
void LoadLibraryEntry(HWND__*, void*, const char*, int) {}

HGLOBAL Input(bool sixteen, int width, int height)
{
    const int bits = sixteen ? 16 : 8;
    const int stride = ((width * bits + 31) / 32) * 4;
    const size_t colours = sixteen ? 0 : 256;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                                sizeof(BITMAPINFOHEADER) + colours * 4 + size_t(stride) * height);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bits);
    header->biClrUsed = static_cast<DWORD>(colours);
    header->biXPelsPerMeter = 3937;
    header->biYPelsPerMeter = 3937;
    auto* palette = reinterpret_cast<RGBQUAD*>(header + 1);
    for (size_t i = 0; i < colours; ++i)
        palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    GlobalUnlock(block);
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 20)
        return 0;
    const uint8_t control = data[0];
    const size_t iniLength = std::min<size_t>(data[1], size - 18);
    const std::string ini(reinterpret_cast<const char*>(data + 2), iniLength);
    g_reply.fields.assign(data + 2 + iniLength, data + 2 + iniLength + 16);
    g_reply.dib.assign(data + 18 + iniLength, data + size);
    g_reply.nullRecord = (control & 0x10) != 0;
    g_reply.nullDib = (control & 0x20) != 0;

    const char* iniPath = qm::fuzz::ScratchPath("qm-fuzz-vendor-ini");
    if (FILE* file = std::fopen(iniPath, "wb")) {
        std::fwrite(ini.data(), 1, ini.size(), file);
        std::fclose(file);
    }
    tintfilter::CVendorSdkIFACE sdk;
    sdk.SetIdentity(tintfilter::ReadVendorIdentity(iniPath));
    using tintfilter::VisEntry;
    sdk.SetEntryPoint(tintfilter::kVisLoadLibrary, reinterpret_cast<FARPROC>(&LoadLibraryEntry));
    sdk.SetEntryPoint(tintfilter::kVisFreeSVISImage, reinterpret_cast<FARPROC>(&Free));
    sdk.SetEntryPoint(tintfilter::kVisAllocSVISImageAndBuffer, reinterpret_cast<FARPROC>(&Alloc));
    sdk.SetEntryPoint(tintfilter::kVisConvertToSVISImage, reinterpret_cast<FARPROC>(&Convert));
    sdk.SetEntryPoint(tintfilter::kVisFilterIOImage, reinterpret_cast<FARPROC>(&FilterIO));
    sdk.SetEntryPoint(tintfilter::kVisFilterPANOImage, reinterpret_cast<FARPROC>(&FilterPano));
    sdk.SetEntryPoint(tintfilter::kVisFilterCEPHImage, reinterpret_cast<FARPROC>(&FilterIO));
    sdk.SetEntryPoint(tintfilter::kVisFilterCEPHImage2, reinterpret_cast<FARPROC>(&FilterCeph2));

    const char* kinds[] = {"IO", "PX", "DX", "DXPA"};
    HGLOBAL input = Input((control & 1) != 0, 7 + (control >> 6), 5);
    HGLOBAL output = sdk.Apply(input, kinds[(control >> 1) & 3], (control & 8) != 0, tintfilter::FilterSettings());
    if (output) {
        // The host's side: the answer decoded as any plug-in's answer is.
        std::unique_ptr<COIPImage> image(OIPImageFromGlobalDIB(output));
        GlobalFree(output);
    }
    GlobalFree(input);
    return 0;
}

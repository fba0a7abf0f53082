// A stand-in for the vendor's VIS_SDK.dll, for the tests and fuzz targets
// only. It writes each call as a line to the file named by VIS_STANDIN_LOG
// (its own path first), the record and samples it is asked to filter to
// that name + ".record" and + ".samples", and follows the words of
// VIS_STANDIN_SCRIPT: "lib=N" and "err=N" send 0x900 / 0x901 with N to the
// window given to VIS_LoadLibrary (through the window-system record),
// "filter-null", "alloc-null", "alloc-narrow", "convert-zero-width" and
// "depth=N" change its answers. Its filters answer an 8-bit grey DIB of the
// samples. Built in variants that lack one chosen entry point each.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QVariant>

#include "platform/dib_records.h"
#include "platform/global_memory.h"
#include "platform/window_resolver.h"
#include "tintfilter/svis_layout.h"

namespace svis = tintfilter::svis;

namespace {

std::vector<std::string> Script()
{
    std::vector<std::string> words;
    if (const char* text = std::getenv("VIS_STANDIN_SCRIPT")) {
        std::istringstream in(text);
        std::string word;
        while (in >> word)
            words.push_back(word);
    }
    return words;
}

bool Has(const char* word)
{
    for (const std::string& w : Script())
        if (w == word)
            return true;
    return false;
}

long Value(const char* key, long fallback)
{
    const std::string prefix = std::string(key) + "=";
    for (const std::string& w : Script())
        if (w.rfind(prefix, 0) == 0)
            return std::strtol(w.c_str() + prefix.size(), nullptr, 0);
    return fallback;
}

std::string LogPath()
{
    const char* path = std::getenv("VIS_STANDIN_LOG");
    return path ? path : "";
}

void Log(const std::string& line)
{
    const std::string path = LogPath();
    if (path.empty())
        return;
    if (FILE* file = std::fopen(path.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

void Dump(const std::string& suffix, const void* bytes, size_t size)
{
    const std::string path = LogPath();
    if (path.empty())
        return;
    if (FILE* file = std::fopen((path + suffix).c_str(), "wb")) {
        std::fwrite(bytes, 1, size, file);
        std::fclose(file);
    }
}

// Only the variants that export VIS_LoadLibrary log their own path.
[[maybe_unused]] std::string OwnPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnPath), &info) && info.dli_fname)
        return info.dli_fname;
    return "?";
}

void* NewRecord(uint32_t width, uint32_t height, uint32_t bits)
{
    auto* record = static_cast<unsigned char*>(std::calloc(1, svis::kRecordBytes));
    auto* samples = static_cast<uint16_t*>(std::calloc(size_t(width) * height + 1, sizeof(uint16_t)));
    svis::Put<uint32_t>(record, svis::kWidth, width);
    svis::Put<uint32_t>(record, svis::kHeight, height);
    svis::Put<uint32_t>(record, svis::kPlanes, 1);
    svis::Put<uint32_t>(record, svis::kBitsPerSample, bits);
    svis::Put<uint16_t*>(record, svis::kSampleBuffer, samples);
    return record;
}

[[maybe_unused]] void Send(HWND window, UINT message, WPARAM value)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    const QVariant held = application->property(qm::platform::kWindowResolverProperty);
    auto* resolver = reinterpret_cast<const qm::platform::WindowResolver*>(held.value<quintptr>());
    if (!resolver || resolver->size < offsetof(qm::platform::WindowResolver, sendMessage) + sizeof(void*))
        return;
    resolver->sendMessage(window, message, value, 0);
}

HGLOBAL GreyDibOf(const void* record)
{
    if (Has("filter-null"))
        return nullptr;
    const uint32_t width = svis::Get<uint32_t>(record, svis::kWidth);
    const uint32_t height = svis::Get<uint32_t>(record, svis::kHeight);
    const uint32_t bits = svis::Get<uint32_t>(record, svis::kBitsPerSample);
    const uint16_t* samples = svis::Get<uint16_t*>(record, svis::kSampleBuffer);
    Dump(".record", record, svis::kRecordBytes);
    if (samples)
        Dump(".samples", samples, size_t(width) * height * 2);
    const size_t stride = (size_t(width) + 3) & ~size_t(3);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                                sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + stride * height);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = static_cast<LONG>(width);
    header->biHeight = static_cast<LONG>(height);
    header->biPlanes = 1;
    header->biBitCount = 8;
    header->biClrUsed = 256;
    auto* palette = reinterpret_cast<RGBQUAD*>(header + 1);
    for (int i = 0; i < 256; ++i)
        palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    auto* pixels = reinterpret_cast<BYTE*>(palette + 256);
    const int shift = bits > 8 ? static_cast<int>(bits - 8) : 0;
    for (uint32_t y = 0; samples && y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)  // samples top row first, the DIB bottom-up
            pixels[(height - 1 - y) * stride + x] = static_cast<BYTE>(samples[size_t(y) * width + x] >> shift);
    GlobalUnlock(block);
    return block;
}

}  // namespace

#define VIS_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef VIS_STANDIN_WITHOUT_VIS_LoadLibrary
VIS_EXPORT void VIS_LoadLibrary(HWND window, void*, const char* name, int number)
{
    Log("path " + OwnPath());
    Log("load " + std::string(name ? name : "(null)") + " " + std::to_string(number) + " " +
        (window ? "window" : "nowindow"));
    for (const std::string& w : Script()) {
        if (w.rfind("lib=", 0) == 0)
            Send(window, 0x900, static_cast<WPARAM>(std::strtol(w.c_str() + 4, nullptr, 0)));
        else if (w.rfind("err=", 0) == 0)
            Send(window, 0x901, static_cast<WPARAM>(std::strtol(w.c_str() + 4, nullptr, 0)));
    }
}
#endif

VIS_EXPORT void VIS_FreeSVISImage(void* record)
{
    Log("free");
    if (!record)
        return;
    std::free(svis::Get<uint16_t*>(record, svis::kSampleBuffer));
    std::free(record);
}

VIS_EXPORT void* VIS_AllocSVISImage(int, int, int) { return nullptr; }

VIS_EXPORT void* VIS_AllocSVISImageAndBuffer(int kind, int width, int height, int planes, int bits)
{
    Log("alloc " + std::to_string(kind) + " " + std::to_string(width) + " " + std::to_string(height) + " " +
        std::to_string(planes) + " " + std::to_string(bits));
    if (Has("alloc-null") || width <= 0 || height <= 0)
        return nullptr;
    const uint32_t w = static_cast<uint32_t>(width) - (Has("alloc-narrow") ? 1 : 0);
    return NewRecord(w, static_cast<uint32_t>(height), static_cast<uint32_t>(bits));
}

#ifndef VIS_STANDIN_WITHOUT_VIS_FilterIOImage
VIS_EXPORT HGLOBAL VIS_FilterIOImage(void** image, int level, int sharpen, int reserved)
{
    Log("filter io " + std::to_string(level) + " " + std::to_string(sharpen) + " " + std::to_string(reserved));
    return image && *image ? GreyDibOf(*image) : nullptr;
}
#endif

VIS_EXPORT HGLOBAL VIS_FilterPANOImage(void** image, int level, int sharpen, int accentuate, int reserved)
{
    Log("filter pano " + std::to_string(level) + " " + std::to_string(sharpen) + " " + std::to_string(accentuate) +
        " " + std::to_string(reserved));
    return image && *image ? GreyDibOf(*image) : nullptr;
}

#ifndef VIS_STANDIN_WITHOUT_VIS_FilterPANOImage2
VIS_EXPORT HGLOBAL VIS_FilterPANOImage2(void**, int, int, int, int)
{
    Log("called VIS_FilterPANOImage2");
    return nullptr;
}
#endif

VIS_EXPORT HGLOBAL VIS_FilterCEPHImage(void**, int, int, int)
{
    Log("called VIS_FilterCEPHImage");
    return nullptr;
}

VIS_EXPORT HGLOBAL VIS_FilterCEPHImage2(void** image, int level, int reserved)
{
    Log("filter ceph2 " + std::to_string(level) + " " + std::to_string(reserved));
    return image && *image ? GreyDibOf(*image) : nullptr;
}

VIS_EXPORT HGLOBAL VIS_ConvertToHGlobal(void*) { return nullptr; }
VIS_EXPORT int VIS_GetInfosSDK(void*) { return 0; }
VIS_EXPORT int VIS_UpdateHGLOBALPalette(HGLOBAL) { return 0; }

VIS_EXPORT void* VIS_ConvertToSVISImage(HGLOBAL dib)
{
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!header)
        return nullptr;
    const uint32_t width = static_cast<uint32_t>(header->biWidth);
    const uint32_t height = static_cast<uint32_t>(header->biHeight < 0 ? -header->biHeight : header->biHeight);
    Log("convert16 " + std::to_string(width) + " " + std::to_string(height));
    const uint32_t bits = static_cast<uint32_t>(Value("depth", 16));
    void* record = NewRecord(Has("convert-zero-width") ? 0 : width, height, bits);
    auto* samples = svis::Get<uint16_t*>(record, svis::kSampleBuffer);
    const auto* rows = reinterpret_cast<const uint8_t*>(header) + header->biSize + 4 * header->biClrUsed;
    const size_t stride = ((size_t(width) * 16 + 31) / 32) * 4;
    for (uint32_t y = 0; !Has("convert-zero-width") && y < height; ++y)
        std::memcpy(samples + size_t(y) * width, rows + (height - 1 - y) * stride, size_t(width) * 2);
    GlobalUnlock(dib);
    return record;
}

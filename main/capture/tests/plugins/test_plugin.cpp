// The image-algorithm plug-ins the host tests load. One source, one kind per
// module (TEST_PLUGIN_KIND):
//   1 inverter: name, description, error text, key from its own file name,
//     options, both the file-name-and-record apply and the plain apply
//   2 plain: only the plain apply and a key (no name, no error text)
//   3 failing: a record apply that refuses with an error text
//   4 damaged: a plain apply whose result block claims more than it holds
//   5 none: a key and nothing to apply with
//   6 echo: gives back whatever block the test set (the fuzz target's)
// Each records what it was called with in TestPluginCalls for the tests.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "capture_sdk/iadll.h"
#include "test_plugin_calls.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

TestPluginCalls theCalls;
std::string theEcho;

std::string OwnBaseName()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnBaseName), &info) || !info.dli_fname)
        return "";
    std::string path = info.dli_fname;
    path = path.substr(path.find_last_of('/') + 1);
    return path.substr(0, path.find('.'));
}

[[maybe_unused]] int CopyText(const std::string& text, char* buffer, int size)
{
    if (buffer && size > 0) {
        const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    }
    return static_cast<int>(text.size()) + 1;
}

[[maybe_unused]] HGLOBAL CopyBlock(const void* bytes, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

// The pixel bytes of a packed DIB complemented: with a grey ramp that is
// the inverted picture for 8 bits as for 24.
[[maybe_unused]] HGLOBAL Invert(HGLOBAL dib)
{
    const size_t size = GlobalSize(dib);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(dib));
    if (!bytes || size < 40) {
        GlobalUnlock(dib);
        return nullptr;
    }
    uint32_t headerSize, colours;
    uint16_t bits;
    std::memcpy(&headerSize, bytes, 4);
    std::memcpy(&bits, bytes + 14, 2);
    std::memcpy(&colours, bytes + 32, 4);
    if (bits <= 8 && colours == 0)
        colours = 1u << bits;
    const size_t pixels = headerSize + 4ull * (bits <= 8 ? colours : 0);
    HGLOBAL result = pixels <= size ? CopyBlock(bytes, size) : nullptr;
    GlobalUnlock(dib);
    if (!result)
        return nullptr;
    auto* out = static_cast<uint8_t*>(GlobalLock(result));
    for (size_t i = pixels; i < size; ++i)
        out[i] = static_cast<uint8_t>(~out[i]);
    GlobalUnlock(result);
    return result;
}

[[maybe_unused]] void Record(int kind, const char* fileName, const void* record, size_t bytes, OSPPositionCallback progress)
{
    ++theCalls.applyCount;
    theCalls.lastApply = kind;
    std::snprintf(theCalls.fileName, sizeof theCalls.fileName, "%s", fileName ? fileName : "<null>");
    if (record)
        std::memcpy(theCalls.record, record, std::min(bytes, sizeof theCalls.record));
    if (progress)
        progress(1.0);
}

}  // namespace

EXPORT TestPluginCalls* TestPluginGetCalls() { return &theCalls; }
EXPORT void TestPluginSetEcho(const void* bytes, size_t size)
{
    theEcho.assign(static_cast<const char*>(bytes), size);
}

EXPORT uint64_t IADLLGetGUID()
{
    uint64_t key = 0x7E57000000000000ull | (static_cast<uint64_t>(TEST_PLUGIN_KIND) << 32);
    for (char c : OwnBaseName())
        key = key * 31 + static_cast<unsigned char>(c);
    return key;
}

EXPORT BOOL IADLLSetStorageDirectory(const char* folder, const char* name)
{
    std::snprintf(theCalls.storageFolder, sizeof theCalls.storageFolder, "%s", folder ? folder : "");
    std::snprintf(theCalls.configurationName, sizeof theCalls.configurationName, "%s", name ? name : "");
    return TRUE;
}

EXPORT OSPTranslateCallback IADLLSetTranslateCallback(OSPTranslateCallback callback)
{
    theCalls.translateSet = callback != nullptr;
    return nullptr;
}

#if TEST_PLUGIN_KIND == 1 || TEST_PLUGIN_KIND == 3 || TEST_PLUGIN_KIND == 6
EXPORT int IADLLGetName(char* buffer, int size) { return CopyText("Inverter " + OwnBaseName(), buffer, size); }
EXPORT int IADLLGetDescription(char* buffer, int size) { return CopyText("Inverts " + OwnBaseName(), buffer, size); }
EXPORT int IADLLGetErrorMessage(char* buffer, int size)
{
    return CopyText("Plug-in refused the image", buffer, size);
}
#endif

#if TEST_PLUGIN_KIND == 1
EXPORT int IADLLOptions()
{
    ++theCalls.optionsCount;
    return 1;
}
EXPORT HGLOBAL IADLLApplyToImageWithFilenameEx(HGLOBAL dib, const char* fileName, const void* record,
                                               OSPPositionCallback progress)
{
    Record(kWithFilenameEx, fileName, record, sizeof theCalls.record, progress);
    return Invert(dib);
}
EXPORT HGLOBAL IADLLApplyToImage(HGLOBAL dib, const tagOSPTeethSelection* teeth, OSPPositionCallback progress)
{
    Record(kPlain, nullptr, teeth, 68, progress);
    return Invert(dib);
}
#elif TEST_PLUGIN_KIND == 2
EXPORT HGLOBAL IADLLApplyToImage(HGLOBAL dib, const tagOSPTeethSelection* teeth, OSPPositionCallback progress)
{
    Record(kPlain, nullptr, teeth, 68, progress);
    return Invert(dib);
}
#elif TEST_PLUGIN_KIND == 3
EXPORT HGLOBAL IADLLApplyToImageEx(HGLOBAL, const void* record, OSPPositionCallback progress)
{
    Record(kEx, nullptr, record, sizeof theCalls.record, progress);
    return nullptr;
}
#elif TEST_PLUGIN_KIND == 4
EXPORT HGLOBAL IADLLApplyToImage(HGLOBAL dib, const tagOSPTeethSelection* teeth, OSPPositionCallback progress)
{
    Record(kPlain, nullptr, teeth, 68, progress);
    HGLOBAL result = Invert(dib);
    // Twice the width and height the block holds.
    auto* header = static_cast<uint8_t*>(GlobalLock(result));
    int32_t width, height;
    std::memcpy(&width, header + 4, 4);
    std::memcpy(&height, header + 8, 4);
    width *= 2;
    height *= 2;
    std::memcpy(header + 4, &width, 4);
    std::memcpy(header + 8, &height, 4);
    GlobalUnlock(result);
    return result;
}
#elif TEST_PLUGIN_KIND == 6
EXPORT HGLOBAL IADLLApplyToImageWithFilename(HGLOBAL, const char* fileName, const tagOSPTeethSelection* teeth,
                                             OSPPositionCallback progress)
{
    Record(kWithFilename, fileName, teeth, 68, progress);
    return theEcho.empty() ? nullptr : CopyBlock(theEcho.data(), theEcho.size());
}
#endif

// Arbitrary bytes as a dropped text/uri-list: the local paths it gives are
// absolute, hold no NUL, and come back unchanged, in order, from the block
// of dropped files made of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/drop_files.h"
#include "platform/global_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> paths = qm::platform::LocalPathsFromUriList(list);
    for (const std::string& path : paths)
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
            std::abort();
    const HDROP drop = qm::platform::MakeDropFiles(paths, POINT{1, 2});
    if (!drop)
        std::abort();
    const auto block = reinterpret_cast<HGLOBAL>(drop);
    const size_t blockSize = GlobalSize(block);
    const auto* header = static_cast<const DROPFILES*>(GlobalLock(block));
    const char* at = reinterpret_cast<const char*>(header) + header->pFiles;
    const char* end = reinterpret_cast<const char*>(header) + blockSize;
    size_t index = 0;
    while (at < end && *at) {
        const size_t length = strnlen(at, static_cast<size_t>(end - at));
        if (index >= paths.size() || std::string_view(at, length) != paths[index])
            std::abort();
        at += length + 1;
        ++index;
    }
    if (index != paths.size() || at + 1 != end)
        std::abort();
    GlobalUnlock(block);
    GlobalFree(block);
    return 0;
}

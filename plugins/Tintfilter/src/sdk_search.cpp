#include "tintfilter/sdk_search.h"

#include <cstdlib>
#include <filesystem>

#include "utility/folders_names.h"

namespace tintfilter {

namespace {

// The loader's own folders on this system, after those of ld.so.cache.
const char* const kLoaderFolders[] = {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64",
                                      "/lib", "/usr/lib"};

}  // namespace

std::vector<CString> VisSdkSearchFolders()
{
    std::vector<CString> folders;
    folders.push_back(OSPGetCommonFilesFolder() + "/VendorImaging");
    folders.push_back("/opt/VendorDrivers");
    folders.push_back(OSPGetModuleFolder() + "/VendorSDK");
    if (const char* path = std::getenv("LD_LIBRARY_PATH")) {
        CString list(path);
        int start = 0;
        while (start <= list.GetLength()) {
            int end = list.Find(':', start);
            if (end < 0)
                end = list.GetLength();
            CString folder = list.Mid(start, end - start);
            folder.Trim();
            // An empty part means the current folder to the loader; it is not searched here.
            if (!folder.IsEmpty())
                folders.push_back(folder);
            start = end + 1;
        }
    }
    for (const char* folder : kLoaderFolders)
        folders.push_back(folder);
    return folders;
}

CString FindVisSdk()
{
    for (const CString& folder : VisSdkSearchFolders()) {
        // Relative folders would be the current folder's.
        if (folder.IsEmpty() || folder[0] != '/')
            continue;
        const std::filesystem::path candidate = std::filesystem::path(static_cast<const char*>(folder)) / kVisSdkFileName;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return CString(candidate.c_str());
    }
    return CString();
}

}  // namespace tintfilter

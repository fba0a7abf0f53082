// The user tools page's import of a links file over arbitrary file contents:
// every link is non-empty, trimmed, without line breaks and at most 2047
// characters long.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "preferences/links_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string FuzzFile(const char* stem)
{
    std::string name = std::string("/tmp/") + stem + "-XXXXXX";
    const int handle = mkstemp(name.data());
    if (handle >= 0)
        close(handle);
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzFile("fuzz-links");
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    for (const CString& link : ReadLinksFile(path.c_str())) {
        if (link.IsEmpty() || link.GetLength() > 2047)
            std::abort();
        if (link.Find('\r') >= 0 || link.Find('\n') >= 0)
            std::abort();
        if (link[0] == ' ' || link[link.GetLength() - 1] == ' ')
            std::abort();
    }
    return 0;
}

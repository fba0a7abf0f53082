// The permissions page's user list file over arbitrary file contents: every
// ID is non-empty, holds no line break, is at most one reader piece long and
// occurs once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <unistd.h>

#include "preferences/user_list_file.h"
#include "utility/text_file_reader.h"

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
    static const std::string path = FuzzFile("fuzz-users");
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    CStringArray ids;
    if (!qm::preferences::ReadUserListFile(path.c_str(), ids))
        std::abort();
    std::set<std::string> seen;
    for (int i = 0; i < ids.GetSize(); ++i) {
        const CString& id = ids[i];
        if (id.IsEmpty() || id.GetLength() > COSPTextFileReader::kMaxPiece)
            std::abort();
        if (id.Find('\r') >= 0 || id.Find('\n') >= 0)
            std::abort();
        if (!seen.insert(std::string(id.GetString(), static_cast<size_t>(id.GetLength()))).second)
            std::abort();
    }
    return 0;
}

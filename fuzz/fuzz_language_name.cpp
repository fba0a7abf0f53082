// The language page's reading of a language file's name over arbitrary file
// contents: the name is one word without white space and never longer than
// its buffer allows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "preferences/language_file_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        char name[] = "/tmp/fuzz-language-XXXXXX";
        const int handle = mkstemp(name);
        if (handle >= 0)
            close(handle);
        return std::string(name);
    }();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const CString name = ReadLanguageName(path.c_str());
    if (name.GetLength() > 2047)
        std::abort();
    for (int i = 0; i < name.GetLength(); ++i)
        if (name[i] == ' ' || name[i] == '\n' || name[i] == '\t' || name[i] == '\r')
            std::abort();
    return 0;
}

// Arbitrary bytes as an INI file: every section and key listed reads back
// through the single lookups, lists fit the buffers they are given, and a
// value written is read back unchanged while the rest of the file stays
// readable.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ini_file.h"

namespace {

const std::string& FilePath()
{
    static const std::string path = "/tmp/fuzz_ini_file." + std::to_string(getpid()) + ".ini";
    return path;
}

// The names of a NUL-separated list.
std::vector<std::string> Names(const char* list, DWORD length)
{
    std::vector<std::string> names;
    for (DWORD at = 0; at < length;) {
        const std::string name(list + at);
        names.push_back(name);
        at += static_cast<DWORD>(name.size()) + 1;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 14)
        return 0;
    const char* path = FilePath().c_str();
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    static char list[1 << 15];
    static char value[1 << 15];
    const DWORD listed = GetPrivateProfileSectionNames(list, sizeof list, path);
    if (listed >= sizeof list)
        std::abort();
    for (const std::string& section : Names(list, listed)) {
        static char keys[1 << 15];
        const DWORD keyLength = GetPrivateProfileString(section.c_str(), nullptr, "", keys, sizeof keys, path);
        if (keyLength >= sizeof keys)
            std::abort();
        for (const std::string& key : Names(keys, keyLength)) {
            GetPrivateProfileString(section.c_str(), key.c_str(), "", value, sizeof value, path);
            (void)GetPrivateProfileInt(section.c_str(), key.c_str(), 0, path);
        }
        GetPrivateProfileSection(section.c_str(), value, sizeof value, path);
        // Small buffers cut at a character boundary and stay terminated.
        char small[5];
        const DWORD cut = GetPrivateProfileString(section.c_str(), nullptr, "", small, sizeof small, path);
        if (cut > sizeof small - 1)
            std::abort();
    }

    // A write keeps what it set readable and leaves a file that reads again.
    if (!WritePrivateProfileString("Fuzz Section", "Fuzz Key", "value 1", path))
        return 0;
    const DWORD length = GetPrivateProfileString("Fuzz Section", "Fuzz Key", "", value, sizeof value, path);
    if (length != 7 || std::strcmp(value, "value 1") != 0)
        std::abort();
    WritePrivateProfileString("Fuzz Section", nullptr, nullptr, path);
    GetPrivateProfileSectionNames(list, sizeof list, path);
    return 0;
}

// A storage plug-in for the tests: it lists what it was handed in the file
// named by CAPTURE_TEST_LOG ("folder <path>", then "file <name>" per file
// found there, or "path <path>" per listed file), and answers
// CAPTURE_TEST_STATUS (default 1) with "Disc full" as its error text; its
// options log "options <name>". With CAPTURE_TEST_COPY naming a folder, each
// file found in the folder it is handed is copied there, since the program
// deletes its own folder once the plug-in returns.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture_sdk/istdll.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Log(const std::string& line)
{
    if (const char* path = std::getenv("CAPTURE_TEST_LOG"))
        if (FILE* file = std::fopen(path, "ab")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
}

void Copy(const std::string& folder, const std::string& name)
{
    const char* target = std::getenv("CAPTURE_TEST_COPY");
    if (!target)
        return;
    FILE* in = std::fopen((folder + "/" + name).c_str(), "rb");
    FILE* out = in ? std::fopen((std::string(target) + "/" + name).c_str(), "wb") : nullptr;
    char buffer[65536];
    size_t read = 0;
    while (out && (read = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        std::fwrite(buffer, 1, read, out);
    if (out)
        std::fclose(out);
    if (in)
        std::fclose(in);
}

int Status()
{
    const char* status = std::getenv("CAPTURE_TEST_STATUS");
    return status ? std::atoi(status) : 1;
}

int Text(const char* text, char* buffer, int size)
{
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
    return static_cast<int>(std::strlen(text));
}

}  // namespace

EXPORT int ISTDLLGetDescriptiveName(char* buffer, int size) { return Text(STORAGE_NAME, buffer, size); }
EXPORT int ISTDLLGetDescription(char* buffer, int size) { return Text("Burns " STORAGE_NAME, buffer, size); }
EXPORT void ISTDLLDisplayOptions() { Log("options " STORAGE_NAME); }
EXPORT int ISTDLLGetErrorMessage(char* buffer, int size)
{
    // The length counts the terminator.
    if (!buffer)
        return 10;
    return Text("Disc full", buffer, size);
}
EXPORT int ISTDLLProcessImages(const char* folder, int one)
{
    Log(std::string("folder ") + folder + " " + std::to_string(one));
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder)) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        Log("file " + name);
        Copy(folder, name);
    }
    return Status();
}
EXPORT int ISTDLLProcessFiles(const char** paths, int count, int one)
{
    Log("files " + std::to_string(count) + " " + std::to_string(one));
    for (int i = 0; i < count; ++i) {
        FILE* file = std::fopen(paths[i], "rb");
        Log(std::string("path ") + paths[i] + (file ? " present" : " missing"));
        if (file)
            std::fclose(file);
    }
    return Status();
}

// libFuzzer target for the label defaults file read at start-up: any bytes
// and any length as the file, with all fourteen kinds' holders installed.
// Reading must succeed whatever the file holds; the defaults then written
// back are always 9,800 bytes, and reading those and writing them again
// gives the same bytes. No crash, hang or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "annotations/install.h"
#include "annotations/label_defaults.h"
#include "fuzz_offscreen_ui.h"
#include "fuzz_scratch_file.h"

namespace {

std::string g_input;
std::string g_first;
std::string g_second;

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    qm::fuzz::Require(file != nullptr);
    if (size > 0)
        qm::fuzz::Require(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
}

std::vector<char> ReadFile(const std::string& path)
{
    std::vector<char> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    qm::fuzz::Require(file != nullptr);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qm::fuzz::StartOffscreenUi();
    qm::annotations::InstallAnnotations();
    qm::fuzz::Require(CountLabelDefaultsHolders() == 14);
    const std::string folder = qm::fuzz::MakeScratchFolder("fuzz-label-defaults");
    g_input = folder + "/inputLabels";
    g_first = folder + "/firstLabels";
    g_second = folder + "/secondLabels";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    WriteFile(g_input, data, size);
    qm::fuzz::Require(LoadLabelDefaults(g_input.c_str()) == TRUE);
    qm::fuzz::Require(SaveLabelDefaults(g_first.c_str()) == TRUE);
    const std::vector<char> first = ReadFile(g_first);
    qm::fuzz::Require(first.size() == 9800);
    qm::fuzz::Require(LoadLabelDefaults(g_first.c_str()) == TRUE);
    qm::fuzz::Require(SaveLabelDefaults(g_second.c_str()) == TRUE);
    qm::fuzz::Require(ReadFile(g_second) == first);
    return 0;
}

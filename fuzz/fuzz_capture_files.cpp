// libFuzzer target for the capture layer's files: the first byte picks the
// reader, the rest is the file. 0: the capture plug-ins' on/off file read
// against two installed names, then summarised and written back; 1: the
// retake reasons file. No crash, hang or read outside a buffer.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "capture/ixdll_manager.h"
#include "capture/retake_reasons.h"
#include "configuration/program_configuration.h"
#include "platform/known_folders.h"

namespace {

std::filesystem::path g_root;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/qm-fuzz-capture-XXXXXX";
    g_root = mkdtemp(pattern);
    setenv(qm::platform::kDataRootVariable, g_root.c_str(), 1);
    std::filesystem::create_directories(g_root / "Bin");
    std::filesystem::create_directories(g_root / "Configs");
    for (const char* name : {"Sensor.IXDLL", "Camera.IXDLL"})
        std::ofstream(g_root / "Bin" / name) << "not loaded";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        const auto path = g_root / "onoff.CFG";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        qm::capture::CIXDLLManager manager;
        manager.LoadExtensionsFrom((g_root / "Bin").c_str());
        auto& list = manager.GetOnOffList();
        list.Read(path.c_str());
        // Names only, without loading the (unloadable) files.
        for (int i = 0; i < list.GetCount(); ++i)
            (void)list.IsEnabled(list.GetEntry(i).fileName);
        list.Write((g_root / "onoff-out.CFG").c_str());
    } else {
        std::ofstream(qm::capture::CRetakeReasons::GetFileName().GetString(), std::ios::binary | std::ios::trunc)
            << bytes;
        qm::capture::CRetakeReasons reasons;
        reasons.LoadIfChanged();
    }
    return 0;
}

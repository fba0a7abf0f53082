// libFuzzer target for the configuration store's file readers.
//
// Input: byte 0 picks the file (0 per-computer configuration, 1 shared
// configuration, 2 data sources, 3 selected-teeth settings, 4 site
// defaults); the rest is the file's content. The store reads it and writes
// what it read back; the data source list may hold no more records than the
// file has room for.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "configuration/data_sources.h"
#include "configuration/program_configuration.h"
#include "configuration/site_defaults.h"
#include "configuration/teeth_selection_settings.h"
#include "fuzz_scratch_file.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"

namespace {

const std::string& Root()
{
    static std::string root = [] {
        const std::string pattern = qm::fuzz::MakeScratchFolder("qm-fuzz-cfg");
        qm::platform::SetDataRootOverride(pattern);
        // Site defaults report what they skip; nobody answers a fuzzer.
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
        return pattern;
    }();
    return root;
}

void Put(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Root();
    const uint8_t kind = data[0] % 5;
    ++data;
    --size;
    CProgramConfiguration store;
    switch (kind) {
    case 0: {
        const std::string path = store.GetConfigurationFilePath().GetString();
        Put(path, data, size);
        store.ReadComputerConfiguration(path.c_str(), FALSE);
        store.WriteComputerConfiguration();
        break;
    }
    case 1:
        Put(store.GetSharedConfigurationFilePath().GetString(), data, size);
        store.ReadSharedConfiguration();
        store.WriteSharedConfiguration();
        break;
    case 2: {
        CDataSources sources;
        Put(sources.GetFilePath().GetString(), data, size);
        sources.Load();
        if (size >= 4 && sources.GetEntries().size() > (size - 4) / sizeof(_DataSourceEntry) + 1)
            abort();
        sources.Save();
        break;
    }
    case 3: {
        CString path;
        theTeethSelection.GetFileName(path);
        std::string bin = Root() + "/Bin";
        mkdir(bin.c_str(), 0755);
        Put(path.GetString(), data, size);
        theTeethSelection.Load();
        theTeethSelection.SaveIfChanged();
        break;
    }
    default: {
        std::string bin = Root() + "/Bin";
        mkdir(bin.c_str(), 0755);
        Put(GetSiteDefaultsFilePath().GetString(), data, size);
        ApplySiteDefaults(store);
        UseDefaultsWithoutPrompt();
        break;
    }
    }
    return 0;
}

// libFuzzer target for "OtherAppDefinitions.DAT".
//
// Input: the file's content. Start-up loads it, keeps it aside when it
// cannot be read, adds the presets and writes the list back; what it wrote
// must load again with at least the seven presets.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_scratch_file.h"
#include "platform/known_folders.h"
#include "shell/other_applications.h"

namespace {

const std::string& Root()
{
    static std::string root = [] {
        const std::string folder = qm::fuzz::MakeScratchFolder("qm-fuzz-otherapps");
        qm::platform::SetDataRootOverride(folder);
        return folder;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Root();
    const std::string path = theOtherApplications.GetDefinitionsFilePath().GetString();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    theOtherApplications.GetList().RemoveAll();
    theOtherApplications.Initialize();
    qm::fuzz::Require(theOtherApplications.GetList().GetCount() >= 7);
    COSPOtherApplicationList again;
    qm::fuzz::Require(again.Load(path.c_str()) && again.GetCount() >= 7);
    return 0;
}

// libFuzzer target for the enhancement records and the plug-in result block.
//
// Input: byte 0 picks the reader (0 a filter set, 1 "AutoEnhancements.DAT",
// 2 "IADLLRules.DAT", 3 a block a plug-in hands back); the rest is the
// record. What was read is written and read again and must come back the
// same; a plug-in's block goes through the host's apply, which may refuse it
// but must never read past it.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "capture/auto_enhancements.h"
#include "capture/iadll_entry.h"
#include "capture/iadll_rules.h"
#include "capture/image_filters.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/image_attributes.h"
#include "fuzz_scratch_file.h"
#include "imaging/image.h"
#include "imaging/palettes.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "utility/buffered_file.h"

namespace {

const std::string& Root()
{
    static std::string root = [] {
        const std::string folder = qm::fuzz::MakeScratchFolder("qm-fuzz-enh");
        setenv(qm::platform::kDataRootVariable, folder.c_str(), 1);
        std::filesystem::create_directories(folder + "/Configs");
        // Failures are reported in boxes; nobody answers a fuzzer.
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
        return folder;
    }();
    return root;
}

void Put(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

CString Describe(const CImageFilters& chain)
{
    CString all = chain.m_name;
    for (INT_PTR i = 0; i < chain.GetSize(); ++i) {
        CString name, parameters;
        chain[i]->Describe(name, parameters);
        all += "|" + name + ":" + parameters + ":" + chain[i]->m_conditionText + ":" + chain[i]->m_includeList +
               ":" + chain[i]->m_excludeList;
    }
    return all;
}

void FilterSet(const uint8_t* data, size_t size)
{
    const std::string path = Root() + "/set";
    Put(path, data, size);
    CImageFilters chain;
    {
        COSPBufferedFile file(51200);
        qm::fuzz::Require(file.OpenRead(path.c_str(), _SH_DENYNO));
        chain.Read(&file);
    }
    {
        COSPBufferedFile file(51200);
        qm::fuzz::Require(file.OpenWrite(path.c_str(), _SH_DENYWR, TRUE));
        qm::fuzz::Require(chain.Write(&file));
        file.Close();
    }
    CImageFilters back;
    COSPBufferedFile file(51200);
    qm::fuzz::Require(file.OpenRead(path.c_str(), _SH_DENYNO));
    const BOOL read = back.Read(&file);
    // A chain without filters writes a count of 0, which reads as a failure.
    qm::fuzz::Require(read || chain.GetSize() == 0);
    if (read)
        qm::fuzz::Require(Describe(back) == Describe(chain));
}

void AutoEnhancements(const uint8_t* data, size_t size)
{
    Put(Root() + "/Configs/AutoEnhancements.DAT", data, size);
    CAutoEnhancements list;
    list.Load();
    qm::fuzz::Require(list.Save());
    // A chain whose every filter was unreadable is written with a count of 0,
    // which does not read back; every other chain does.
    INT_PTR kept = 0;
    for (INT_PTR i = 0; i < list.GetCount(); ++i)
        kept += list.GetAt(i)->GetSize() > 0;
    CAutoEnhancements back;
    back.Load();
    qm::fuzz::Require(back.GetCount() == kept);
}

void Rules(const uint8_t* data, size_t size)
{
    Put(Root() + "/Configs/IADLLRules.DAT", data, size);
    CIADLLRules rules;
    if (!rules.Load())
        return;
    rules.Save();
    CIADLLRules back;
    qm::fuzz::Require(back.Load());
    qm::fuzz::Require(back.GetCount() == rules.GetCount());
}

void PluginBlock(const uint8_t* data, size_t size)
{
    static std::unique_ptr<CIADLLEntry> entry;
    static void (*setEcho)(const void*, size_t) = nullptr;
    static std::unique_ptr<COIPImage> image;
    if (!entry) {
        Root();
        entry = std::make_unique<CIADLLEntry>(QM_FUZZ_ECHO_PLUGIN);
        qm::fuzz::Require(entry->Mount());
        void* module = dlopen(QM_FUZZ_ECHO_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
        qm::fuzz::Require(module != nullptr);
        setEcho = reinterpret_cast<void (*)(const void*, size_t)>(dlsym(module, "TestPluginSetEcho"));
        qm::fuzz::Require(setEcho != nullptr);
        image = std::make_unique<COIPImage>();
        qm::fuzz::Require(image->Create(8, 6, 8));
        image->SetPalette(256, OIPCreateGrayscalePalette());
    }
    setEcho(data, size);
    tagImageAttributes record;
    std::unique_ptr<COIPImage> result(entry->ApplyToImage(FALSE, image.get(), "", &record, nullptr));
    if (result)
        qm::fuzz::Require(result->GetWidth() > 0 && result->GetHeight() > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Root();
    const uint8_t kind = data[0] % 4;
    switch (kind) {
    case 0:
        FilterSet(data + 1, size - 1);
        break;
    case 1:
        AutoEnhancements(data + 1, size - 1);
        break;
    case 2:
        Rules(data + 1, size - 1);
        break;
    default:
        PluginBlock(data + 1, size - 1);
        break;
    }
    return 0;
}

// Canalite's exports and its application object; it has no options.
#include "canalite/canalite_configuration.h"
#include "canalite/canalite_pipeline.h"
#include "capture_sdk/iadll.h"
#include "plugin_frame/export_guard.h"
#include "plugin_frame/plugin_module.h"
#include "plugin_frame/text_getter.h"
#include "utility/teeth_selection.h"

namespace canalite {
namespace {

constexpr uint64_t kIdentifier = 0x62B7A6C78085D7F6ull;

// Holds the state shared by the exports for as long as the module is loaded.
class CCanaliteApp {
public:
    // Settings never loaded (no storage folder given) are not written anywhere.
    ~CCanaliteApp()
    {
        // Saving happens when the global object is destroyed, at unload or at program end, and the
        // members still exist while this body runs.
        if (storageSet)
            configuration.Save();
    }

    qm::plugin_frame::PluginModule module;
    CConfiguration configuration;
    bool storageSet = false;
};

// Constructed when the module is loaded, before an export can be called.
CCanaliteApp theApp;

HGLOBAL Apply(HGLOBAL dib, bool stamp, OSPPositionCallback progress)
{
    // Stays alive until ApplyCanalite has returned.
    qm::plugin_frame::ExportGuard guard;
    return ApplyCanalite(dib, stamp, progress);
}

}  // namespace
}  // namespace canalite

using canalite::theApp;

extern "C" {

// C linkage and default visibility keep the plain name in the export table, so a host can look the
// function up by name.
__attribute__((visibility("default"))) int IADLLGetName(char* buffer, int bufferSize)
{
    return qm::plugin_frame::CopyTextToBuffer("Canalite Enhancement", buffer, bufferSize);
}

__attribute__((visibility("default"))) int IADLLGetDescription(char* buffer, int bufferSize)
{
    return qm::plugin_frame::CopyTextToBuffer("Performs canalite enhancement on an image.", buffer, bufferSize);
}

__attribute__((visibility("default"))) int IADLLGetErrorMessage(char* buffer, int bufferSize)
{
    return qm::plugin_frame::PluginModule::GetErrorMessage(buffer, bufferSize);
}

__attribute__((visibility("default"))) HWND__* IADLLSetMainWindow(HWND__* window)
{
    return theApp.module.SetMainWindow(window);
}

__attribute__((visibility("default"))) OSPTranslateCallback IADLLSetTranslateCallback(OSPTranslateCallback callback)
{
    return theApp.module.SetTranslateCallback(callback);
}

__attribute__((visibility("default"))) BOOL IADLLSetStorageDirectory(const char* configsFolder,
                                                                    const char* configurationName)
{
    // From here on the destructor writes the settings back.
    theApp.storageSet = true;
    return theApp.configuration.SetStorageDirectory(configsFolder, configurationName);
}

__attribute__((visibility("default"))) uint64_t IADLLGetGUID() { return canalite::kIdentifier; }

// The teeth selection is part of the common signature but has no influence here. The input block
// stays with the caller, who also owns the returned one.
__attribute__((visibility("default"))) HGLOBAL IADLLApplyToImage(HGLOBAL dib, const tagOSPTeethSelection*,
                                                                OSPPositionCallback progress)
{
    // A full image: kernel size chosen from the dimensions, strength 75, then despeckling.
    return canalite::Apply(dib, false, progress);
}

__attribute__((visibility("default"))) HGLOBAL IADLLApplyToStamp(HGLOBAL dib, const tagOSPTeethSelection*,
                                                                OSPPositionCallback progress)
{
    // A stamp: kernel size 3, strength 50 and no despeckling.
    return canalite::Apply(dib, true, progress);
}

}  // extern "C"

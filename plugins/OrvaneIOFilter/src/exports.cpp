// The intraoral filter's exports and its application object. The same file
// installed as OrvaneEndoFilter.IADLL is the endodontic edition: its name,
// identifier and settings file follow the module's own file name.
#include <memory>

#include "capture_sdk/iadll.h"
#include "orvane_io_filter/enhancement.h"
#include "orvane_io_filter/io_configuration.h"
#include "orvane_io_filter/options_dialog.h"
#include "plugin_frame/export_guard.h"
#include "plugin_frame/identifier.h"
#include "plugin_frame/plugin_module.h"
#include "plugin_frame/text_getter.h"
#include "utility/teeth_selection.h"

namespace orvane_io_filter {

namespace {

constexpr uint64_t kIdentifierBase = 0xCFEE7600DFD4E810ull;

// Constructed when the library loads (InitInstance), destroyed when it
// unloads (ExitInstance, which saves the settings).
class COrvaneIOFilterApp {
public:
    COrvaneIOFilterApp()
        : identifier(qm::plugin_frame::FileNameIdentifier(kIdentifierBase, module.GetModulePath())),
          configuration(module.GetInternalName())
    {
        const CString& name = module.GetInternalName();
        if (name.CompareNoCase("OrvaneIOFilter") == 0)
            displayName = "Orvane IO Filter";
        else if (name.CompareNoCase("OrvaneEndoFilter") == 0)
            displayName = "Orvane Endo Filter";
        else
            displayName = name;
    }
    // Settings never loaded (no storage folder given) are all zeros, not the
    // user's: they are not written anywhere.
    ~COrvaneIOFilterApp()
    {
        if (storageSet)
            configuration.Save();
    }

    qm::plugin_frame::PluginModule module;
    uint64_t identifier;
    CString displayName;
    CConfiguration configuration;
    bool storageSet = false;
};

COrvaneIOFilterApp theApp;

HGLOBAL Apply(HGLOBAL dib, bool stamp, OSPPositionCallback progress)
{
    qm::plugin_frame::ExportGuard guard;
    return ApplyEnhancement(dib, theApp.configuration.settings, stamp, progress);
}

int Options()
{
    qm::plugin_frame::ExportGuard guard;
    // The host's window (this copy of the window layer is the host's guest)
    // owns the dialog.
    CWnd* owner = CWnd::FromHandle(theApp.module.GetMainWindow());
    INT_PTR result = -1;
    // A dialog that could not be made is tried once more.
    for (int attempt = 0; attempt < 2 && result == -1; ++attempt) {
        COptionsDlg dialog(theApp.configuration, theApp.module.GetInternalName(), owner);
        result = dialog.DoModal();
    }
    return result != IDCANCEL ? 1 : 0;
}

}  // namespace

}  // namespace orvane_io_filter

using orvane_io_filter::theApp;

extern "C" {

__attribute__((visibility("default"))) int IADLLGetName(char* buffer, int bufferSize)
{
    return qm::plugin_frame::CopyTextToBuffer(theApp.displayName, buffer, bufferSize);
}

__attribute__((visibility("default"))) int IADLLGetDescription(char* buffer, int bufferSize)
{
    return qm::plugin_frame::CopyTextToBuffer("Performs Orvane IO enhancement imaging algorithms on an image.", buffer,
                                              bufferSize);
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
    theApp.storageSet = true;
    return theApp.configuration.SetStorageDirectory(configsFolder, configurationName);
}

__attribute__((visibility("default"))) uint64_t IADLLGetGUID() { return theApp.identifier; }

__attribute__((visibility("default"))) HGLOBAL IADLLApplyToImage(HGLOBAL dib, const tagOSPTeethSelection*,
                                                                OSPPositionCallback progress)
{
    return orvane_io_filter::Apply(dib, false, progress);
}

__attribute__((visibility("default"))) HGLOBAL IADLLApplyToStamp(HGLOBAL dib, const tagOSPTeethSelection*,
                                                                OSPPositionCallback progress)
{
    return orvane_io_filter::Apply(dib, true, progress);
}

__attribute__((visibility("default"))) int IADLLOptions()
{
    return orvane_io_filter::Options();
}

}  // extern "C"

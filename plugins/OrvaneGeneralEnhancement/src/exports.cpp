// The general enhancement's exports and its application object. The module
// is linked against libXImgLib.so: without that library the loader refuses
// the plug-in and the host reports its own load error.
#include "capture_sdk/iadll.h"
#include "orvane_general_enhancement/chain_apply.h"
#include "orvane_general_enhancement/general_configuration.h"
#include "orvane_general_enhancement/options_dialog.h"
#include "plugin_frame/export_guard.h"
#include "plugin_frame/identifier.h"
#include "plugin_frame/plugin_module.h"
#include "plugin_frame/text_getter.h"
#include "utility/teeth_selection.h"

namespace orvane_general_enhancement {

namespace {

constexpr uint64_t kIdentifierBase = 0xB0CAF6CABC696C7Eull;

// Holds what the exports share. The one object is built when the module is loaded and destroyed
// when it is unloaded or the process ends; the destructor's body runs while module and
// configuration still exist, so saving there works on live members.
class COrvaneGeneralEnhancementApp {
public:
    COrvaneGeneralEnhancementApp()
        : identifier(qm::plugin_frame::FileNameIdentifier(kIdentifierBase, module.GetModulePath())),
          configuration(module.GetInternalName())
    {
        // The comparison ignores case, so a module named orvanegeneralenhancement still gets the
        // spaced title; another internal name is shown as it stands.
        const CString& name = module.GetInternalName();
        displayName = name.CompareNoCase("OrvaneGeneralEnhancement") == 0 ? CString("Orvane General Enhancement")
                                                                           : name;
    }
    // Settings never loaded (no storage folder given) are not the user's:
    // they are not written anywhere.
    ~COrvaneGeneralEnhancementApp()
    {
        if (storageSet)
            configuration.Save();
    }

    // Must stay declared ahead of identifier and configuration: members are built in declaration
    // order, and both initialisers ask this one for its path or name.
    qm::plugin_frame::PluginModule module;
    uint64_t identifier;
    CString displayName;
    CConfiguration configuration;
    bool storageSet = false;
};

COrvaneGeneralEnhancementApp theApp;

// Reads the chain and the invert switch from theApp at each call, so settings accepted in the
// dialog hold from the next image on.
HGLOBAL Apply(HGLOBAL dib, bool stamp)
{
    qm::plugin_frame::ExportGuard guard;
    return ApplyChain(dib, theApp.configuration.chain, theApp.configuration.invert != 0, stamp);
}

int Options()
{
    qm::plugin_frame::ExportGuard guard;
    // The host's window (this copy of the window layer is the host's guest)
    // owns the dialog.
    CWnd* owner = CWnd::FromHandle(theApp.module.GetMainWindow());
    // Starts at -1 to let the loop in; an answer such as IDOK or IDCANCEL ends it after the first
    // attempt.
    INT_PTR result = -1;
    // A dialog that could not be made is tried once more.
    for (int attempt = 0; attempt < 2 && result == -1; ++attempt) {
        COptionsDlg dialog(theApp.configuration, theApp.module.GetInternalName(), owner);
        result = dialog.DoModal();
    }
    return result != IDCANCEL ? 1 : 0;
}

}  // namespace

}  // namespace orvane_general_enhancement

using orvane_general_enhancement::theApp;

extern "C" {

__attribute__((visibility("default"))) int IADLLGetName(char* buffer, int bufferSize)
{
    return qm::plugin_frame::CopyTextToBuffer(theApp.displayName, buffer, bufferSize);
}

__attribute__((visibility("default"))) int IADLLGetDescription(char* buffer, int bufferSize)
{
    return qm::plugin_frame::CopyTextToBuffer("Performs Orvane general enhancement imaging algorithms on an image.",
                                              buffer, bufferSize);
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

// Calling this is what lets the destructor save the settings: storageSet is set ahead of the call
// and does not depend on its result.
__attribute__((visibility("default"))) BOOL IADLLSetStorageDirectory(const char* configsFolder,
                                                                    const char* configurationName)
{
    theApp.storageSet = true;
    return theApp.configuration.SetStorageDirectory(configsFolder, configurationName);
}

// Worked out once, at construction, from the module's path; calls return the stored value.
__attribute__((visibility("default"))) uint64_t IADLLGetGUID() { return theApp.identifier; }

// The teeth selection and the position callback take no part: the chain runs over the whole
// picture as stored.
__attribute__((visibility("default"))) HGLOBAL IADLLApplyToImage(HGLOBAL dib, const tagOSPTeethSelection*,
                                                                OSPPositionCallback)
{
    return orvane_general_enhancement::Apply(dib, false);
}

// Uses the same settings as the full image, but under the stamp rules of WorkingFilters: a stored
// sharpening mask of 21 runs as 3 here.
__attribute__((visibility("default"))) HGLOBAL IADLLApplyToStamp(HGLOBAL dib, const tagOSPTeethSelection*,
                                                                OSPPositionCallback)
{
    return orvane_general_enhancement::Apply(dib, true);
}

__attribute__((visibility("default"))) int IADLLOptions()
{
    return orvane_general_enhancement::Options();
}

}  // extern "C"

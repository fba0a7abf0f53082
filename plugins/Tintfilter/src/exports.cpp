// The vendor filter's exports and its application object: the SDK binding,
// its message window (made at the first initialisation, while the host's
// window system is there), the settings and the choice of the image kind.
#include <memory>

#include "capture_sdk/iadll.h"
#include "platform/resources.h"
#include "plugin_frame/export_guard.h"
#include "plugin_frame/plugin_module.h"
#include "plugin_frame/text_getter.h"
#include "tintfilter/image_kind.h"
#include "tintfilter/msg_sink_dlg.h"
#include "tintfilter/options_dialog.h"
#include "tintfilter/vendor_configuration.h"
#include "tintfilter/vendor_sdk_iface.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/teeth_selection.h"
#include "utility/translator.h"

namespace tintfilter {

namespace {

constexpr uint64_t kIdentifier = 0x020C9BABF3BC119Dull;
constexpr const char* kName = "Ziver Uvevade Zovedezuzuv";

class CTintfilterApp {
public:
    ~CTintfilterApp()
    {
        sdk.Reset();
        // Settings never loaded (no storage folder given) are not written anywhere.
        if (storageSet)
            configuration.Save();
    }

    qm::plugin_frame::PluginModule module;
    CConfiguration configuration;
    CVendorSdkIFACE sdk;
    bool storageSet = false;
};

CTintfilterApp theApp;

HGLOBAL ApplyCommon(HGLOBAL dib, const char* kind, bool stamp)
{
    if (!dib) {
        qm::plugin_frame::PluginModule::SetError(qm::plugin_frame::kNullImageText);
        return nullptr;
    }
    const auto* resources = qm::platform::ThisModuleResources();
    // The SDK reports to its window while it initialises. The window is made
    // for that and goes right after: a window of this module that outlived
    // the call would have to be destroyed at unload, which may come after
    // the host's window system is gone (at the end of the process).
    BOOL initialised = FALSE;
    {
        CMsgSinkDlg sink;
        const bool made = !theApp.sdk.IsInitialised() && sink.CreateHidden();
        initialised = theApp.sdk.Initialise(made ? sink.GetSafeHwnd() : theApp.module.GetMainWindow(),
                                            const_cast<void*>(static_cast<const void*>(resources)));
        if (made)
            sink.DestroyWindow();
    }
    if (!initialised)
        return nullptr;
    if (CMsgSinkDlg::SdkFailed()) {
        const CString previous = OSPLastError;
        OSPLastError = OSPTranslate("The vendor interface could not be loaded:\n\n") + previous;
        theApp.sdk.Reset();
        return nullptr;
    }
    return theApp.sdk.Apply(dib, kind, stamp, theApp.configuration.settings.Filter());
}

HGLOBAL ApplyToImage(HGLOBAL dib, const tagOSPTeethSelection* teeth)
{
    qm::plugin_frame::ExportGuard guard;
    CMsgSinkDlg::ClearSdkFailed();
    return ApplyCommon(dib, dib ? DetermineImageKind(dib, teeth) : "IO", false);
}

HGLOBAL ApplyToStamp(HGLOBAL dib, const tagOSPTeethSelection* teeth)
{
    qm::plugin_frame::ExportGuard guard;
    CMsgSinkDlg::ClearSdkFailed();
    VendorSettings& s = theApp.configuration.settings;
    if (s.stampNoteShown == 0) {
        const CString format = OSPTranslateFormat(
            "Please note:  Since the %s filter treats stamp images differently than full-size image (the images do "
            "not look similar), real-time filtering of stamp images using this filter has been disabled by default.  "
            "You can enable filtering of stamps in the %s real-time filter options.");
        CString text;
        text.Format(format, kName, kName);
        OSPMessageBoxWarning(kName, "%s", static_cast<const char*>(text));
        s.stampNoteShown = 1;
    }
    if (s.filterStamps == 0)
        return nullptr;
    return ApplyCommon(dib, dib ? DetermineImageKind(dib, teeth) : "IO", true);
}

int Options()
{
    qm::plugin_frame::ExportGuard guard;
    CWnd* owner = CWnd::FromHandle(theApp.module.GetMainWindow());
    COptionsDlg dialog(theApp.configuration.settings, owner);
    if (dialog.DoModal() == IDCANCEL)
        return 0;
    theApp.configuration.Save();
    return 1;
}

}  // namespace

}  // namespace tintfilter

using tintfilter::theApp;

extern "C" {

__attribute__((visibility("default"))) int IADLLGetName(char* buffer, int bufferSize)
{
    return qm::plugin_frame::CopyTextToBuffer(tintfilter::kName, buffer, bufferSize);
}

__attribute__((visibility("default"))) int IADLLGetDescription(char* buffer, int bufferSize)
{
    return qm::plugin_frame::CopyTextToBuffer("Applies the vendor filter to an image.", buffer, bufferSize);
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

__attribute__((visibility("default"))) uint64_t IADLLGetGUID() { return tintfilter::kIdentifier; }

__attribute__((visibility("default"))) HGLOBAL IADLLApplyToImage(HGLOBAL dib, const tagOSPTeethSelection* teeth,
                                                                OSPPositionCallback)
{
    return tintfilter::ApplyToImage(dib, teeth);
}

__attribute__((visibility("default"))) HGLOBAL IADLLApplyToStamp(HGLOBAL dib, const tagOSPTeethSelection* teeth,
                                                                OSPPositionCallback)
{
    return tintfilter::ApplyToStamp(dib, teeth);
}

__attribute__((visibility("default"))) int IADLLOptions()
{
    return tintfilter::Options();
}

}  // extern "C"

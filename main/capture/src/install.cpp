#include "capture/install.h"

#include "capture/bcdll_manager.h"
#include "capture/capture_road.h"
#include "capture/capture_image_store.h"
#include "capture/capture_scripts.h"
#include "capture/epldll_manager.h"
#include "capture/host_callbacks.h"
#include "capture/install_dialogs.h"
#include "capture/istdll_manager.h"
#include "capture/ixdll_manager.h"
#include "capture/progression_manager.h"
#include "capture/retake_reasons.h"
#include "capture/shell_ixdll_manager.h"
#include "capture/wkldll_manager.h"
#include "capture/worklist_server_list.h"
#include "configuration/apply_hooks.h"
#include "configuration/ixdll_switches.h"
#include "databases/bcdll_manager.h"
#include "shell/start_page_tools.h"
#include "shell/startup_steps.h"

namespace qm::capture {

void InstallCapture(const ImageStoreContext& store)
{
    HoldCaptureImageStore(store);
    InstallCaptureSessionServices();
    InstallCaptureDialogs();
    static CCaptureSwitchesOverOnOffList switches(GetIXDLLManager().GetOnOffList());
    InstallCaptureSwitches(&switches);
    InstallShellIXDLLManager(&GetShellIXDLLManagerOverCapture());
    // The steps run on the user-interface thread once the application exists.
    qm::shell::SetStartupStepAction(qm::shell::kCaptureExtensionsStep, [] {
        InstallHostCallbacks();
        GetIXDLLManager().LoadExtensions();
    });
    qm::shell::SetStartupStepAction(qm::shell::kCaptureScriptsStep, [] { GetCaptureScripts().IsUnchanged(); });
    qm::shell::SetStartupStepAction(qm::shell::kStorageExtensionsStep, [] { GetISTDLLManager().LoadExtensions(); });
    qm::shell::SetStartupStepAction(qm::shell::kPatientListExtensionsStep, [] { GetEPLDLLManager().LoadExtensions(); });
    qm::shell::SetStartupStepAction(qm::shell::kWorklistExtensionsStep, [] { GetWKLDLLManager().LoadExtensions(); });
    KRMInstallBCDLLManager(&GetBCDLLManager());
    qm::shell::SetStartupStepAction(qm::shell::kBarcodeExtensionsStep, [] { GetBCDLLManager().LoadExtensions(); });
    // After the server definitions, which the list refills itself from.
    qm::shell::SetStartupStepAction(qm::shell::kWorklistServersStep, [] { theWorklistServerList().Load(); });
    // A changed configuration may name another selection file: the emptied
    // list reloads at its next use.
    GetConfigurationApplyHooks().clearWorklistServers = [] { theWorklistServerList().Clear(); };
    qm::shell::SetStartupStepAction(qm::shell::kProgressionManagerStep, [] { GetProgressionManager().Reload(); });
    qm::shell::SetStartupStepAction(qm::shell::kRetakeReasonsStep, [] { GetRetakeReasons().Initialize(); });
    // The start page's imports over the patient-list and worklist plug-ins,
    // the rescan of both on every activation of the page and the
    // progression files added meanwhile.
    qm::shell::StartPageTools& tools = qm::shell::GetStartPageTools();
    tools.importPatientList = [](CWnd* owner) { GetEPLDLLManager().ImportPatients(owner); };
    tools.importWorklist = [](CWnd* owner) { GetWKLDLLManager().ImportWorklistEntries(owner); };
    tools.patientListExtensionCount = [] { return GetEPLDLLManager().GetCount(); };
    tools.worklistExtensionCount = [] { return GetWKLDLLManager().GetCount(); };
    tools.rescanImportExtensions = [] {
        GetEPLDLLManager().LoadExtensions();
        GetWKLDLLManager().LoadExtensions();
    };
    tools.reloadProgressions = [] { GetProgressionManager().Load(); };
}

}  // namespace qm::capture

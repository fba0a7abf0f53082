/*
 * Connects the filter code to the rest of the program by handing over callbacks.
 * InstallImageAlgorithmHost registers two startup actions, which load the extensions and the rules
 * when those steps run, two lookups from a name to an identifier, and the function that applies a
 * filter to a display image.
 */
#include "capture/image_algorithm_install.h"

#include "capture/host_callbacks.h"
#include "capture/iadll_manager.h"
#include "capture/iadll_rules.h"
#include "capture/real_time_filter.h"
#include "configuration/real_time_filter_lookup.h"
#include "shell/startup_steps.h"

namespace qm::capture {

namespace {

// The capture plug-ins' display images: the selected key's filter, the
// output name unused (the plug-in shows the image under its own title).
COIPImage* ApplyToDisplayImage(BOOL stamp, COIPImage* image, const char* fileName,
                               const tagImageAttributes* attributes, OSPPositionCallback progress, uint64_t key)
{
    // Required by the call below, but its content is dropped on return.
    CString outputName;
    return ApplyRealTimeFilterOrAutoEnhancement(key, stamp, image, fileName, attributes, outputName, progress);
}

}  // namespace

void InstallImageAlgorithmHost()
{
    qm::shell::SetStartupStepAction(qm::shell::kAlgorithmExtensionsStep, [] { GetIADLLManager().LoadExtensions(); });
    qm::shell::SetStartupStepAction(qm::shell::kFilterRulesStep, [] { GetIADLLRules().Load(); });
    // Both lookups treat identifier 0 as "not found" and return false for it; the output argument
    // is then 0 as well.
    InstallRealTimeFilterLookup([](const char* name, uint64_t& identifier) {
        identifier = GetIADLLManager().FindGUIDByFileName(name);
        return identifier != 0;
    });
    InstallRealTimeFilterNameLookup([](const char* name, uint64_t& identifier) {
        identifier = GetIADLLManager().FindGUIDByDisplayName(name, "");
        return identifier != 0;
    });
    InstallRealTimeFilterApplier(ApplyToDisplayImage);
}

}  // namespace qm::capture

#include "capture/image_algorithm_install.h"

#include "capture/iadll_manager.h"
#include "capture/iadll_rules.h"
#include "configuration/real_time_filter_lookup.h"
#include "shell/startup_steps.h"

namespace qm::capture {

void InstallImageAlgorithmHost()
{
    qm::shell::SetStartupStepAction(qm::shell::kAlgorithmExtensionsStep, [] { TheIADLLManager().LoadExtensions(); });
    qm::shell::SetStartupStepAction(qm::shell::kFilterRulesStep, [] { TheIADLLRules().Load(); });
    InstallRealTimeFilterLookup([](const char* name, uint64_t& identifier) {
        identifier = TheIADLLManager().FindGUIDByFileName(name);
        return identifier != 0;
    });
}

}  // namespace qm::capture

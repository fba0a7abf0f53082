/*
 * Keeps the table that pairs startup step numbers with labels, and a separate map of the actions
 * installed for them. The table decides which numbers are valid: an action is installed only under
 * a listed step, and running a step that has no action just returns false.
 */
#include "shell/startup_steps.h"

#include <map>

namespace qm::shell {

namespace {

// Built on first use, so an action can be installed even during another file's static
// initialization.
std::map<int, std::function<void()>>& Actions()
{
    static std::map<int, std::function<void()>> actions;
    return actions;
}

}  // namespace

const std::vector<StartupStepSlot>& GetStartupStepSlots()
{
    static const std::vector<StartupStepSlot> stepSlots = {
        {kLabelDefaultsStep, "Label initialization"},
        {kCaptureExtensionsStep, "IXDLL initialization"},
        {kAlgorithmExtensionsStep, "IADLL initialization"},
        {kCaptureScriptsStep, "Capture Script initialization"},
        {kStorageExtensionsStep, "ISTDLL initialization"},
        {kPatientListExtensionsStep, "EPLDLL initialization"},
        {kWorklistExtensionsStep, "WKLDLL initialization"},
        {kBarcodeExtensionsStep, "BCDLL initialization"},
        {kPrintLayoutsStep, "Print layout initialization"},
        {kImplantLibraryStep, "Implant initialization"},
        {kDocumentTemplatesStep, "Document template initialization"},
        {kFilterRulesStep, "IADLL rules initialization"},
        {kWorklistServersStep, "Worklist server manager initialization"},
        {kProgressionManagerStep, "Progression manager initialization"},
        {kRetakeReasonsStep, "Retake Reasons manager initialization"},
    };
    return stepSlots;
}

const char* GetStartupStepLabel(int step)
{
    for (const StartupStepSlot& slot : GetStartupStepSlots())
        if (slot.step == step)
            return slot.label;
    return nullptr;
}

// An empty function removes the step's action, so the map never holds one that would throw when
// called. Returns false only for a step outside the table; removing an absent action still returns
// true.
bool SetStartupStepAction(int step, std::function<void()> action)
{
    if (!GetStartupStepLabel(step))
        return false;
    if (action)
        Actions()[step] = std::move(action);
    else
        Actions().erase(step);
    return true;
}

bool HasStartupStepAction(int step) { return Actions().count(step) != 0; }

bool RunStartupStepAction(int step)
{
    auto found = Actions().find(step);
    if (found == Actions().end())
        return false;
    // A copy: the action may install another in its own slot.
    const std::function<void()> action = found->second;
    action();
    return true;
}

void ClearStartupStepActions() { Actions().clear(); }

}  // namespace qm::shell

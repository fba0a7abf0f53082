// The start-up steps that later subsystems bring: capture and algorithm
// extensions, capture scripts, the storage, patient-list, worklist and
// barcode extensions, print layouts, implants, document templates, filter
// rules, worklist servers, progressions and retake reasons. Each step keeps
// its place and timing label in the sequence whether or not its subsystem
// installed an action: an empty step is timed and logged and does nothing.
// The program's main installs the actions before the sequence runs.
#pragma once

#include <functional>
#include <vector>

namespace qm::shell {

enum StartupStepNumber : int {
    kLabelDefaultsStep = 12,
    kCaptureExtensionsStep = 14,
    kAlgorithmExtensionsStep = 15,
    kCaptureScriptsStep = 16,
    kStorageExtensionsStep = 23,
    kPatientListExtensionsStep = 24,
    kWorklistExtensionsStep = 25,
    kBarcodeExtensionsStep = 26,
    kPrintLayoutsStep = 27,
    kImplantLibraryStep = 28,
    kDocumentTemplatesStep = 31,
    kFilterRulesStep = 33,
    kWorklistServersStep = 34,
    kProgressionManagerStep = 38,
    kRetakeReasonsStep = 39,
};

struct StartupStepSlot {
    int step;
    const char* label;
};

// The slot steps in sequence order with their labels.
const std::vector<StartupStepSlot>& GetStartupStepSlots();
// Null for a step that is not a slot.
const char* GetStartupStepLabel(int step);
// False (nothing kept) for a step that is not a slot; an empty action
// empties the slot.
bool SetStartupStepAction(int step, std::function<void()> action);
bool HasStartupStepAction(int step);
// Runs the installed action; false when the slot is empty.
bool RunStartupStepAction(int step);
void ClearStartupStepActions();

}  // namespace qm::shell

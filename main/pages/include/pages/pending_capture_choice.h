// What the worklist's capture choice asked the next capture to use: a tooth
// progression, a capture extension or a capture script (at most one is set).
// Set when the capture choice is read, taken and cleared by the capture steps
// of the retrieved-images page, cleared when the worklist page is shown.
// Program-wide, user-interface thread only.
#pragma once

class COSPToothProgression;
namespace qm::capture {
class CIXDLLObject;
class CCaptureScript;
}  // namespace qm::capture

namespace qm::pages {

struct PendingCaptureChoice {
    COSPToothProgression* progression = nullptr;
    qm::capture::CIXDLLObject* extension = nullptr;
    qm::capture::CCaptureScript* script = nullptr;
    bool IsEmpty() const { return !progression && !extension && !script; }
};

PendingCaptureChoice& GetPendingCaptureChoice();
inline void ClearPendingCaptureChoice() { GetPendingCaptureChoice() = PendingCaptureChoice{}; }

}  // namespace qm::pages

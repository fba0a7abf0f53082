// CRetrievedImagesCapture: the capture session on the retrieved-images page.
// It owns what a visit of a patient handed over for capture keeps: whether
// images were captured, when the visit began, the automatic capture the
// activation arms, the patient's capture messages and the capture script
// under way. It decides whether and into which study and series a capture
// may go, prepares the current-study context, hands the records to the
// capture plug-in the operator picks and feeds the images the plug-in
// returns one by one to the capture session, which completes, checks and
// stores each of them. The page keeps the window and the views; this asks
// the page to refresh them.
#pragma once

#include "capture/capture_script.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"
#include "shell/capture_messages_box.h"
#include "utility_ui/window_timer.h"

class CKoDicomImageWrapper;
class CPageViewImages;
namespace qm::capture {
class CIXDLLObject;
}

class CRetrievedImagesCapture {
public:
    // A run goes into a new series or study of the open patient (new),
    // continues the selected series (into series), starts a continuous
    // series from the selected intraoral image (continuous), or is one step
    // of a capture script (script: the steps run one after the other until
    // one stops).
    enum CaptureKind : int { kCaptureNew = 0, kCaptureIntoSeries = 1, kCaptureContinuous = 2, kCaptureScript = 3 };
    // The modality, extension and progression a run starts with.
    struct CaptureChoice {
        CString modality;
        CString progressionPath;
        qm::capture::CIXDLLObject* preselected = nullptr;
    };

    explicit CRetrievedImagesCapture(CPageViewImages& page) : m_page(page) {}
    CRetrievedImagesCapture(const CRetrievedImagesCapture&) = delete;
    CRetrievedImagesCapture& operator=(const CRetrievedImagesCapture&) = delete;

    void CaptureImages(int kind);
    BOOL CheckContinuousSeriesSource(CKoDicomImageWrapper* image, BOOL showMessages);
    CKoDicomImageWrapper* GetSeriesToCaptureInto(BOOL showMessages, const char* caption);
    BOOL CheckCaptureIntoSeries();
    // The current-study context for a run of the kind, with the two flags
    // that say whether the images get the context's study and series dates;
    // FALSE when the run may not go on (after a message or a refused check).
    BOOL PrepareCaptureContext(int kind, CKoDicomImageWrapper* seriesImage, BOOL& stampStudyDate,
                               BOOL& stampSeriesDate);
    // The capture commands: a remembered script runs step by step, else a new capture.
    void OnCaptureNew();
    void OnCaptureScript();

    // The page shows: the capture messages of a patient handed over for
    // capture; a visit that does not come back from the single-image page
    // starts afresh and arms the automatic capture.
    void BeginVisit(BOOL fromSingleImage);
    // The patient is left or the page goes: nothing armed, no messages.
    void EndVisit();
    // The page's timer; TRUE when it was the automatic capture's.
    BOOL OnTimer(UINT_PTR id);
    // The capture the activation armed does not start.
    void CancelAutomaticCapture() { m_autoCapture.Stop(); }

    BOOL WereImagesCaptured() const { return m_captured; }
    // When the visit of the patient handed over for capture began on this
    // page (an OLE date); 0 for retrieved images. Returning from the
    // single-image page continues the visit and keeps it.
    DATE GetCaptureStartTime() const { return m_captureStartTime; }
    const COSPTimer& GetAutoCaptureTimer() const { return m_autoCapture; }
    int GetCaptureScriptStep() const { return m_scriptStep; }
    // The open patient's capture messages, shown as a capture visit starts.
    CCaptureMessagesBox& GetCaptureMessages() { return m_captureMessages; }

private:
    // One run of CaptureImages; TRUE when it went through to the images.
    BOOL RunCapture(int kind);
    BOOL FindSeriesImage(int kind, CKoDicomImageWrapper*& seriesImage);
    BOOL AuthenticateBeforeCapture(int kind) const;
    // FALSE when a script has no step left.
    BOOL ChooseCapture(int kind, CaptureChoice& choice);
    // The plug-in's images through the capture session into the open list.
    void TakeCapturedImages(qm::capture::CIXDLLObject& extension, BOOL stampStudyDate, BOOL stampSeriesDate);

    CPageViewImages& m_page;
    BOOL m_captured = FALSE;
    DATE m_captureStartTime = 0;
    COSPTimer m_autoCapture;
    CCaptureMessagesBox m_captureMessages;
    // The automatic capture's run is under way (the timer fired).
    BOOL m_autoCaptureRunning = FALSE;
    qm::capture::CCaptureScript m_script;
    qm::capture::CCaptureScript* m_rememberedScript = nullptr;
    int m_scriptStep = 0;
};

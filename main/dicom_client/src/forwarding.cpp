/*
 * Sends queued images to their servers, either once on request or in a loop on a worker thread. A
 * pass puts eligible failed stores back in the queue, performs a store run, writes an audit
 * message and, if configured, purges forwarded images. Between passes the thread watches the queue
 * until it has changed and then stayed quiet, so that a batch still being added is not started too
 * early. Status text is shared between threads under a mutex, the pause flag is atomic, and the
 * main window learns of changes through posted messages.
 */
#include "dicom_client/forwarding.h"

#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_client/store_image_dlg.h"
#include "dicom_client/store_run.h"
#include "import_export_interface/forwarded_image_purge_list.h"
#include "platform/sync.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/win_messages.h"
#include "platform/ui/wnd.h"
#include "utility/last_error.h"
#include "utility/logging.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {

constexpr DWORD kForwardingAuditEvent = 27;
constexpr const char* kStoringState = "Storing images";

std::mutex statusLock;
CString forwardingStatus = "Forwarding: ";

// Posting does not wait for the window's thread, so the worker cannot be held up by a busy user
// interface. Without a main window the message is dropped.
void PostToMainWindow(UINT message)
{
    CWnd* main = AfxGetMainWnd();
    if (main && IsWindow(main->GetSafeHwnd()))
        PostMessage(main->GetSafeHwnd(), message, 0, 0);
}

bool ContainsNoCase(const CString& text, const char* part)
{
    CString lower = text;
    lower.MakeLower();
    CString wanted = part;
    wanted.MakeLower();
    return lower.Find(wanted) >= 0;
}

// The values are copied out in a single Read call, so a caller works with one consistent set even
// if the preferences change later.
struct ForwardingSettings {
    BOOL resubmit;
    uint32_t maximumAttempts;
    uint32_t delaySeconds;
    BOOL autoPurge;
};

ForwardingSettings ReadForwardingSettings()
{
    return theConfiguration.Read([](const CProgramConfigurationFields& f) {
        // Negative numbers become 0, which IsResubmittable takes as no attempt limit and no delay.
        return ForwardingSettings{f.m_resubmitFailedStores != 0, static_cast<uint32_t>(std::max(0, f.m_resubmitAttempts)),
                                  static_cast<uint32_t>(std::max(0, f.m_resubmitDelay)), f.m_autoPurgeAfterForward != 0};
    });
}

// Decides whether a failed store may go back in the queue. Connection failures qualify by their
// code, general failures only by their message, and other codes stay in the failed list. The
// attempt limit and the delay apply to both kinds.
bool IsResubmittable(const _KRMFailedStoreRecord& record, const ForwardingSettings& settings, uint32_t now)
{
    const _KRMFailedStoreEntry& entry = record.entry;
    if (entry.resultCode == CKRMDatabaseFailedStores::GeneralFailure) {
        // The phrases are compared with the stored error text, so a message worded differently no
        // longer qualifies for another attempt.
        const CString message = KRMFieldText(entry.errorDetails);
        if (!ContainsNoCase(message, "prematurely closed") &&
            !ContainsNoCase(message, "Image UID is no longer in the database"))
            return false;
    } else if (entry.resultCode != CKRMDatabaseFailedStores::UnableToConnect) {
        return false;
    }
    // With a limit of 3, a record with 2 attempts passes and one with 3 is refused.
    if (settings.maximumAttempts != 0 && entry.toStore.submissionAttempts >= settings.maximumAttempts)
        return false;
    // With a delay of 300 and a last submission at 1000, a check at 1200 finds 200 seconds elapsed
    // and refuses; from 1300 on the record passes. A last submission of 0 means there is nothing
    // to wait for.
    if (settings.delaySeconds != 0 && entry.lastSubmitted != 0 &&
        static_cast<uint32_t>(now - entry.lastSubmitted) < settings.delaySeconds)
        return false;
    return true;
}

// The purge after a run; without an installed purge nothing is deleted and
// the forwarding log says so.
void PurgeAfterForwarding()
{
    // The purge is always tried first. The log entry below is for the case where it returned false
    // and none is installed; an installed purge that returned false is not logged here.
    if (PurgeForwardedImages(TRUE) || IsForwardedImagePurgeListInstalled())
        return;
    const BOOL logging =
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_logDicomCommunications != 0; });
    if (!logging)
        return;
    CKoDicomLogging log;
    OSPStartLogFile(&log, "", theConfiguration.GetLogsFolder(), "DICOMSERVERImageForwardLOG", "LOG", TRUE, 10, TRUE,
                    FALSE, FALSE);
    log.LogText(OSPTranslate("No image was purged after forwarding: no forwarded image purge is installed."));
}

}  // namespace

// Null is treated as empty text. The limit of 1023 characters includes the prefix of 12, leaving
// 1011 for the text.
void SetForwardingStatus(const char* text)
{
    CString status;
    status.Format("Forwarding: %s", text ? text : "");
    if (status.GetLength() > 1023)
        status = status.Left(1023);
    {
        std::lock_guard<std::mutex> guard(statusLock);
        forwardingStatus = status;
    }
    // Posted after the new text is stored and the lock released. The message carries no text
    // itself; GetForwardingStatus supplies it.
    PostToMainWindow(kForwardingStatusMessage);
}

CString GetForwardingStatus()
{
    std::lock_guard<std::mutex> guard(statusLock);
    return forwardingStatus;
}

// One flag for the whole process, created on first use and returned by reference so that callers
// can both read and set it.
std::atomic<bool>& ForwardingPaused()
{
    static std::atomic<bool> paused{false};
    return paused;
}

// Waits in two stages: first for the stamp to differ from the starting one, then for it to stop
// changing. With a quietCount of 5, five equal readings raise the counter to 5 and the sixth
// returns TRUE; any new change starts the count again. FALSE means that a stop was requested.
BOOL WaitForQueueChange(const QueueWatch& watch, int quietCount, const int64_t* initial)
{
    // A caller that passes an earlier stamp has changes made before this call noticed at the first
    // reading.
    int64_t stamp = initial ? *initial : watch.readTime();
    bool changed = false;
    int quiet = 0;
    for (;;) {
        if (watch.sleepUntilStop())
            return FALSE;
        // While paused no reading is taken, so a change made during the pause is found afterwards.
        // The sleep comes first in the loop, so a stop still gets through.
        if (watch.paused && watch.paused())
            continue;
        const int64_t now = watch.readTime();
        if (!changed) {
            if (now == stamp)
                continue;
            SetForwardingStatus("Preparing to send");
            stamp = now;
            quiet = 0;
            changed = true;
            continue;
        }
        if (now == stamp) {
            if (quiet >= quietCount)
                return TRUE;
            ++quiet;
        } else {
            stamp = now;
            quiet = 0;
        }
    }
}

BOOL WaitForQueueChange(const char* path, HANDLE stop, int quietCount)
{
    const CString file = path ? path : "";
    QueueWatch watch;
    // The wait on the stop handle doubles as the one second sleep, so a stop ends it early.
    watch.sleepUntilStop = [stop] { return WaitForSingleObject(stop, 1000) == WAIT_OBJECT_0; };
    watch.readTime = [file] { return OSPGetFileModifiedTime(file); };
    watch.paused = [] { return ForwardingPaused().load(); };
    return WaitForQueueChange(watch, quietCount);
}

// Eligible records are collected first and moved afterwards, so the loop that reads the failed
// stores is not disturbed by its own deletions.
void ResubmitFailedForwards()
{
    const ForwardingSettings settings = ReadForwardingSettings();
    // Taken once, so that the delay of each record is measured against the same moment.
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    std::vector<_KRMFailedStoreRecord> eligible;
    LONG cursor = -1;
    _KRMFailedStoreRecord record;
    if (theFailedStoresDatabase.GetFirst(cursor))
        while (theFailedStoresDatabase.GetNextRecord(cursor, &record))
            if (IsResubmittable(record, settings, now))
                eligible.push_back(record);
    for (const _KRMFailedStoreRecord& found : eligible) {
        const CString uid = KRMFieldText(found.entry.toStore.sopInstanceUid);
        const CString server = KRMFieldText(found.entry.toStore.serverNickname);
        // Queued first and deleted second: if queueing fails, the failure record remains and can
        // be tried on a later pass. The attempt count is handed on with the image because
        // IsResubmittable compares it with the limit.
        if (!theToStoreDatabase.QueueImageBySopUid(uid, server, nullptr, found.entry.toStore.submissionAttempts))
            continue;
        // Only the record that was read leaves: a slot reused meanwhile keeps
        // its new failure.
        _KRMFailedStoreRecord current;
        std::memset(&current, 0, sizeof current);
        if (theFailedStoresDatabase.ReadRecord(found.recordNumber, &current) &&
            KRMFieldText(current.entry.toStore.sopInstanceUid).CompareNoCase(uid) == 0 &&
            KRMFieldText(current.entry.toStore.serverNickname).CompareNoCase(server) == 0)
            theFailedStoresDatabase.DeleteRecord(found.recordNumber);
    }
}

// Mode 3 stores on the calling thread without a dialog and takes the stop handle; other modes show
// a modal dialog and do not use the handle. With an empty queue the default result is returned and
// no audit message is written.
ForwardingResult ForwardPendingImages(int mode, HANDLE stop)
{
    ForwardingResult result;
    if (ReadForwardingSettings().resubmit)
        ResubmitFailedForwards();
    // Counted after resubmission, so failures just put back are included and can start a run on
    // their own.
    const LONG waiting = theToStoreDatabase.GetRecordCount();
    if (waiting <= 0)
        return result;
    // Holds either kind of run through the common base, keeping it alive until its counters have
    // been read below.
    std::unique_ptr<CStoreRun> owned;
    if (mode == 3) {
        auto background = std::make_unique<CBackgroundStoreRun>(stop);
        background->Run();
        owned = std::move(background);
    } else {
        auto dialog = std::make_unique<CStoreImageDlg>(AfxGetMainWnd());
        dialog->DoModal();
        owned = std::move(dialog);
    }
    const CStoreRun& run = *owned;
    result.ran = TRUE;
    result.attempted = run.GetAttempted();
    result.succeeded = run.GetSucceeded();
    result.failed = run.GetFailed();
    result.cancelled = run.WasCancelled();
    result.settled = run.GetSettled();
    CString text;
    // Cancellation is tested before the counts, so a cancelled run is audited as such and is not
    // followed by the purge, even if some images were sent.
    if (result.cancelled) {
        text = OSPTranslate("The user cancelled the operation");
    } else if (result.attempted > 0) {
        text.Format(OSPTranslate("%lu files attempted to be forwarded - %lu succeeded - %lu failed"),
                    static_cast<unsigned long>(result.attempted), static_cast<unsigned long>(result.succeeded),
                    static_cast<unsigned long>(result.failed));
        // The settings are read again because a run can take long and the preference may have
        // changed since it started.
        if (ReadForwardingSettings().autoPurge)
            PurgeAfterForwarding();
    } else {
        text.Format(OSPTranslate("%lu files waiting to be forwarded but none of them could be processed for "
                                 "forwarding."),
                    static_cast<unsigned long>(waiting));
    }
    theAuditTrail.RecordMessage(kForwardingAuditEvent, text);
    return result;
}

ForwardingResult ForwardImagesInteractive(int mode)
{
    // ForwardPendingImages does not check that the databases are open, so it is done here, where a
    // user can be told.
    if (theImageDatabase.IsOpen() && thePatientsDatabase.IsOpen() && theToStoreDatabase.IsOpen() &&
        theFailedStoresDatabase.IsOpen())
        return ForwardPendingImages(mode, nullptr);
    OSPMessageBoxWarning(OSPTranslate("Invalid Database Access"),
                         "%s", OSPTranslate("Currently there is not valid access to the database.  Please check the "
                                            "database path in the preferences, check to be sure you have valid "
                                            "permissions to access the target database and possibily close and "
                                            "restart the application before continuing.")
                                   .GetString());
    return ForwardingResult{};
}

CTHREAD_StoreImages::CTHREAD_StoreImages() = default;

CTHREAD_StoreImages::~CTHREAD_StoreImages()
{
    // Run uses this object's members: stop it while they still exist.
    Stop(kDestroyStopTimeout);
}

BOOL CTHREAD_StoreImages::Start(int mode)
{
    if (IsRunning())
        return FALSE;
    return COTHREADPThreadedFunction::Start(static_cast<uintptr_t>(mode), 0, 0, 0, 0, 0,
                                            reinterpret_cast<uintptr_t>(m_state), 0);
}

// A small spin lock guards m_state. exchange returns the previous value: 1 means another thread
// holds the lock and the loop goes on, 0 means it is now ours. The lock is held only for the copy,
// so the wait is short.
void CTHREAD_StoreImages::SetState(const char* text)
{
    while (m_stateLock.exchange(1, std::memory_order_acquire))
        ;
    std::strncpy(m_state, text, sizeof m_state - 1);
    // strncpy writes no terminator when the text fills the space, so the last byte is set here.
    m_state[sizeof m_state - 1] = 0;
    m_stateLock.store(0, std::memory_order_release);
}

CString CTHREAD_StoreImages::GetState() const
{
    while (m_stateLock.exchange(1, std::memory_order_acquire))
        ;
    // The text is copied while the lock is held, so the caller never sees a buffer that SetState
    // is halfway through changing.
    const CString state(m_state);
    m_stateLock.store(0, std::memory_order_release);
    return state;
}

// The state text doubles as a flag: Run sets this same constant just before a pass and replaces it
// with "Waiting" after it.
BOOL CTHREAD_StoreImages::IsStoring() const { return GetState().CompareNoCase(kStoringState) == 0; }

BOOL CTHREAD_StoreImages::RequestStop(DWORD milliseconds) { return SignalStop(milliseconds); }

int32_t CTHREAD_StoreImages::Run(HANDLE stop, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                 uintptr_t)
{
    const auto stopped = [stop] { return WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; };
    // The file's time has whole seconds: records added within the second of
    // a reading would go unseen, so the queue's record count is read with it.
    QueueWatch watch;
    watch.sleepUntilStop = [stop] { return WaitForSingleObject(stop, 1000) == WAIT_OBJECT_0; };
    watch.readTime = [] {
        // Combines both readings in one number: time 1000 with 2 records gives 1000003002, and one
        // record added in that second gives 1000003003. A later second adds 1000003, which a
        // smaller change in the count cannot cancel out.
        return OSPGetFileModifiedTime(theToStoreDatabase.GetPath()) * 1000003 + theToStoreDatabase.GetRecordCount();
    };
    watch.paused = [] { return ForwardingPaused().load(); };
    SetState("Starting storage");
    while (!stopped()) {
        // Measured from before the pass: what is queued while it runs, or
        // between its end and the wait, is a change the wait sees.
        const int64_t stamp = watch.readTime();
        SetForwardingStatus("Forwarding images");
        SetState(kStoringState);
        const ForwardingResult pass = ForwardPendingImages(3, stop);
        SetState("Waiting");
        PostToMainWindow(kForwardingPassMessage);
        if (stopped())
            break;
        // Another pass at once only after one that settled something: a
        // pass that could settle nothing would otherwise repeat forever.
        if (pass.settled > 0 && theToStoreDatabase.GetRecordCount() > 0)
            continue;
        SetForwardingStatus("Idle");
        // The wait returns FALSE only for a stop, so leaving the loop here is a normal end.
        if (!WaitForQueueChange(watch, 5, &stamp))
            break;
    }
    // Each way out of the loop comes through here, so the status does not stay at "Idle" or
    // "Forwarding images" once the thread has ended.
    SetForwardingStatus("Stopped");
    return 0;
}

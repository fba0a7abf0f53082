// The window in which the program runs one DICOM service job: it starts the
// job on the library's thread pool, shows the association's and service's
// events in the live log above a progress bar, lets the user cancel, and
// closes with 1 (completed), 2 (cancelled) or -1 (failed, aborted, or the
// window could not start). The job's error is kept and, once the window is
// gone, is the calling thread's last error.
#pragma once

#include <memory>

#include "Ko/DicomServices.h"
#include "Ko/Sync.h"
#include "Ko/Window.h"
#include "dicom_client/service_log.h"

namespace Ko::Dicom::Dialogs {

// The pool timers of a window: the timer message (3586, wParam the id)
// every period on the window's thread; none arrives after the stop.
constexpr UINT TimerMessage = 0x0E02;
bool StartWindowTimer(HWND window, UINT id, UINT periodMs);
void StopWindowTimer(HWND window, UINT id);

class CommDialog : public DialogHandle {
public:
    CommDialog() = default;
    ~CommDialog() override;

    Handle<Services::IService> service;
    int kind = -1;
    bool autoClose = false;
    int batchPeriodMs = 1;
    int detailLevel = 0;
    Handle<IError> jobError;
    bool savePlacement = true;
    // Shown minimised: the operator chose not to watch DICOM communications
    // (the run, its cancel and its end still go through the window).
    bool minimized = false;

    // Modal: the dialog framework's run (a window made by Run is run in a
    // modal loop of its own). The result.
    int RunModal(HWND owner) { return ShowModal(owner); }
    // Modeless first, waiting for the job while dispatching messages up to
    // the time-out (-1 without limit, 0 straight to the modal run); with
    // auto-close the window then goes unseen.
    int Run(HWND owner, int timeoutMs);

    ServiceLog* Log() const { return m_log.get(); }
    HWND Grid() const { return m_log ? m_log->Grid() : nullptr; }

    void CreateTemplate(DialogTemplate& out, DWORD style, HWND owner) override;
    MessageResult DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    void OnDestroy() override;
    bool OnOK() override;
    bool OnCancel() override;
    MessageResult OnNotify(NMHDR* header) override;

private:
    struct Holder {
        CommDialog* dialog;
    };
    static void RunJobWork(IThreadContext* context, uintptr_t argument);
    void PostJobCompletion(IError* error);
    void StartJob();
    void OnJobComplete();
    void UpdateTitle();
    void Layout();
    void RestorePlacement();
    bool m_shownMinimized = false;
    void SavePlacement();
    LONG StateOrFailure();
    bool WaitForJob(int timeoutMs);

    HWND m_ok = nullptr;
    HWND m_cancel = nullptr;
    HWND m_progress = nullptr;
    std::unique_ptr<ServiceLog> m_log;
    DialogLayout m_layout;
    Handle<ISignal> m_completed;
    bool m_placementPending = true;
};

// A window object for a run with the runner's flags: auto-close from bit
// 0x4, a batching period of 100 ms.
std::unique_ptr<CommDialog> CreateCommDialog(DWORD flags);

}  // namespace Ko::Dicom::Dialogs

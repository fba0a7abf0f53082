#include "dicom_client/comm_dialog.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Ko/Net.h"
#include "Ko/NamedObjects.h"
#include "Ko/Path.h"
#include "Ko/ThreadContext.h"
#include "Ko/ThreadPool.h"
#include "platform/registry.h"
#include "platform/ui/message_pump.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/progress_ctrl.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "utility/shell_open.h"
#include "utility_ui/window_placement.h"

namespace Ko::Dicom::Dialogs {

namespace {

constexpr int kLogId = 1001;
constexpr int kProgressId = 1002;
constexpr UINT kProgressTimer = 1;
constexpr UINT kBatchTimer = 2;
constexpr const char* kPlacementKey = "SOFTWARE\\Orvane\\QuillmossKRM";
constexpr const char* kPlacementValue = "Dicom.CommDialog";

template <class T>
Handle<T> Query(IUnknown* object)
{
    Handle<T> out;
    if (object)
        object->QueryInterface(T::IID, reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
    return out;
}

// Layer timers fire on the window's thread, so a stopped timer can have no
// callback in flight: the id is all the record a timer needs.
void TimerFired(HWND window, UINT, UINT_PTR id, DWORD)
{
    SendMessage(window, TimerMessage, id, 0);
}

void Show(HWND window, bool show)
{
    if (CWnd* wnd = CWnd::FromHandle(window))
        wnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

bool Visible(HWND window)
{
    CWnd* wnd = CWnd::FromHandle(window);
    return wnd && wnd->IsWindowVisible();
}

void SendCompletion(HWND window, Services::IService* service, IError* error)
{
    Impl::ServiceArgs args;
    args.service = Handle<Services::IService>(service);
    args.error = Handle<IError>(error);
    IUnknown* bundle = Impl::PackageServiceArgs(std::move(args));
    if (!bundle)
        return;
    if (!qm::platform::ui::SendNotifyMessageOwned(window, EventMessage, EventComplete,
                                                  reinterpret_cast<LPARAM>(bundle), [bundle] { bundle->Release(); }))
        bundle->Release();
}

}  // namespace

bool StartWindowTimer(HWND window, UINT id, UINT periodMs)
{
    CWnd* wnd = CWnd::FromHandle(window);
    return wnd && wnd->SetTimer(id, periodMs, &TimerFired) != 0;
}

void StopWindowTimer(HWND window, UINT id)
{
    if (CWnd* wnd = CWnd::FromHandle(window))
        wnd->KillTimer(id);
}

std::unique_ptr<CommDialog> CreateCommDialog(DWORD flags)
{
    auto dialog = std::make_unique<CommDialog>();
    dialog->autoClose = (flags & 0x4) != 0;
    dialog->batchPeriodMs = 100;
    return dialog;
}

CommDialog::~CommDialog()
{
    if (window)
        DestroyWindow(window);
}

void CommDialog::CreateTemplate(DialogTemplate& out, DWORD style, HWND owner)
{
    HFONT font = owner ? reinterpret_cast<HFONT>(SendMessage(owner, WM_GETFONT, 0, 0)) : nullptr;
    const bool child = (style & WS_CHILD) != 0;
    const DWORD windowStyle = child ? (style | DS_SETFONT) : 0x02CF0040;
    out = DialogTemplate(u"Some Dialog", windowStyle, child ? 0x10000 : 0, font, 0, 0, 300, 200);
    if (!child) {
        out.AddControl(u"Button", u"OK", 0x56010000, 0, 0, 0, 0, 0, IDOK);
        out.AddControl(u"Button", u"Cancel", 0x56010000, 0, 0, 0, 0, 0, IDCANCEL);
    }
    out.AddControl(u"KoPropUIWnd", nullptr, 0x56000018, 0, 0, 0, 0, 0, kLogId);
    out.AddControl(u"msctls_progress32", nullptr, 0x56000008, 0, 0, 0, 0, 0, kProgressId);
}

MessageResult CommDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        Layout();
        return {true, 0};
    case WM_SHOWWINDOW:
        if (wParam && m_placementPending)
            RestorePlacement();
        if (wParam && minimized && !m_shownMinimized) {
            m_shownMinimized = true;
            if (CWnd* self = CWnd::FromHandle(window))
                self->ShowWindow(SW_SHOWMINIMIZED);
        }
        return {true, 0};
    case EventMessage:
        OnJobComplete();
        if (auto* bundle = reinterpret_cast<IUnknown*>(lParam))
            bundle->Release();
        return {true, 0};
    case TimerMessage:
        if (wParam == kProgressTimer) {
            if (auto* bar = dynamic_cast<CProgressCtrl*>(CWnd::FromHandle(m_progress)))
                bar->StepIt();
        } else if (wParam == kBatchTimer && m_log) {
            m_log->FlushQueuedEvents();
        }
        return {true, 0};
    default:
        return DialogHandle::DialogProc(message, wParam, lParam);
    }
}

bool CommDialog::OnInitDialog()
{
    CWnd* self = CWnd::FromHandle(window);
    if (!self)
        return false;
    const auto item = [&](int id) -> HWND {
        CWnd* control = self->GetDlgItem(id);
        return control ? control->GetSafeHwnd() : nullptr;
    };
    m_ok = item(IDOK);
    m_cancel = item(IDCANCEL);
    const HWND grid = item(kLogId);
    m_log = grid ? std::make_unique<ServiceLog>(grid) : nullptr;
    m_progress = item(kProgressId);
    m_layout.Update(window);
    m_completed = nullptr;
    Ko_CreateSignal(nullptr, TRUE, m_completed.ReleaseAndGetAddressOf());
    if (!m_completed || !m_log || !m_log->Start(service.Get(), kind, detailLevel)) {
        if (!service)
            Ko_SetError(E_POINTER, jobError.ReleaseAndGetAddressOf());
        return false;
    }
    kind = m_log->Kind();
    UpdateTitle();
    Show(m_ok, false);
    Show(m_cancel, true);
    StartWindowTimer(window, kProgressTimer, 100);
    if (batchPeriodMs != 0 && batchPeriodMs != -1) {
        m_log->SetQueueing(true);
        StartWindowTimer(window, kBatchTimer, static_cast<UINT>(batchPeriodMs));
    }
    StartJob();
    return true;
}

void CommDialog::StartJob()
{
    if (!service) {
        Ko_SetError(E_POINTER, nullptr);
        return;
    }
    service->AddRef();  // the work item's own reference
    auto* holder = new Holder{this};
    if (FAILED(Ko_QueueWork(&CommDialog::RunJobWork, reinterpret_cast<uintptr_t>(holder), nullptr))) {
        // Nothing will complete the job: end it here, so that closing does
        // not wait for ever.
        Error error;
        service->Release();
        delete holder;
        jobError = Handle<IError>(error.Get());
        m_completed->Set();
        OnJobComplete();
    }
}

void CommDialog::RunJobWork(IThreadContext* context, uintptr_t argument)
{
    auto* holder = reinterpret_cast<Holder*>(argument);
    CommDialog* dialog = holder->dialog;
    if (context)
        context->MayRunLong();
    Services::IService* service = dialog->service.Get();
    Handle<IError> error;
    if (FAILED(service->Run()))
        Ko_GetError(error.ReleaseAndGetAddressOf());
    dialog->PostJobCompletion(error.Get());
    service->Release();
    delete holder;
}

void CommDialog::PostJobCompletion(IError* error)
{
    jobError = Handle<IError>(error);
    if (m_log)
        SendCompletion(m_log->Grid(), service.Get(), error);
    SendCompletion(window, service.Get(), error);
    m_completed->Set();
}

LONG CommDialog::StateOrFailure()
{
    if (!service) {
        Ko_SetError(E_POINTER, nullptr);
        return JobFailed;
    }
    return service->GetState();
}

void CommDialog::OnJobComplete()
{
    const LONG state = StateOrFailure();
    if (!!m_completed)
        m_completed->Set();
    if (autoClose) {
        if (!Visible(window))
            savePlacement = false;
        End(state == JobCancelled ? 2 : state == JobCompleted ? 1 : -1);
    }
    if (state == JobCompleted) {
        Show(m_cancel, false);
        Show(m_ok, true);
    } else if (state == JobCancelled) {
        Show(m_cancel, true);
        Show(m_ok, false);
    } else {
        if (CWnd* cancel = CWnd::FromHandle(m_cancel))
            cancel->SetWindowText("Close");
        Show(m_cancel, true);
        Show(m_ok, false);
    }
    Show(m_progress, false);
    StopWindowTimer(window, kProgressTimer);
    Layout();
}

bool CommDialog::OnOK()
{
    if (!service) {
        Ko_SetError(E_POINTER, nullptr);
        End(-1);
        return false;
    }
    switch (service->GetState()) {
    case JobCompleted:
        return true;
    case JobCancelled:
        End(2);
        return true;
    case JobFailed:
    case JobAborted:
        End(-1);
        return false;
    default:
        return false;
    }
}

bool CommDialog::OnCancel()
{
    if (!service) {
        Ko_SetError(E_POINTER, nullptr);
        End(-1);
        return true;
    }
    switch (service->GetState()) {
    case JobNotStarted:
    case JobRunning:
        service->Cancel();
        return true;
    case JobCompleted:
        End(1);
        return true;
    case JobCancelled:
        return true;
    case JobFailed:
    case JobAborted:
        End(-1);
        return true;
    default:
        return false;
    }
}

void CommDialog::OnDestroy()
{
    StopWindowTimer(window, kProgressTimer);
    StopWindowTimer(window, kBatchTimer);
    if (!!m_completed && !!service)
        m_completed->Wait(static_cast<UINT>(-1));
    if (savePlacement)
        SavePlacement();
    if (!!jobError)
        Ko_SetErrorEx(jobError->GetCode(), jobError->GetCategory(), jobError.Get(), nullptr);
}

void CommDialog::SavePlacement()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kPlacementKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    OSPGetWindowPlacement(window, &placement);
    placement.length = sizeof placement;
    RegSetValueEx(key, kPlacementValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&placement), sizeof placement);
    RegCloseKey(key);
}

void CommDialog::RestorePlacement()
{
    m_placementPending = false;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kPlacementKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    WINDOWPLACEMENT placement{};
    BYTE buffer[64] = {};
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LSTATUS read = RegQueryValueEx(key, kPlacementValue, nullptr, &type, buffer, &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || size != sizeof placement)
        return;
    std::memcpy(&placement, buffer, sizeof placement);
    placement.showCmd = SW_SHOWNORMAL;
    OSPSetWindowPlacement(window, &placement);
}

void CommDialog::UpdateTitle()
{
    static const char* const prefixes[] = {nullptr, "Verifying ", "Storing to ", "Querying ", "Retrieving from "};
    std::string title = "DICOM Communication Log";
    if (kind >= 1 && kind <= 4) {
        title = prefixes[kind];
        if (Handle<IAssociation> association = Query<IAssociation>(service.Get()); !!association) {
            Handle<IAssociationData> request;
            if (SUCCEEDED(association->GetRequest(request.ReleaseAndGetAddressOf())) && !!request) {
                KoString* called = nullptr;
                request->GetCalledAeTitle(&called);
                title += String::Attach(called).ToStdString();
            }
            if (Handle<Net::IEndpoint> endpoint = Query<Net::IEndpoint>(association.Get()); !!endpoint) {
                KoString* text = nullptr;
                endpoint->ToString(0x1, &text);
                title += " (" + String::Attach(text).ToStdString() + ")";
            }
        }
    }
    if (CWnd* self = CWnd::FromHandle(window))
        self->SetWindowText(title.c_str());
}

void CommDialog::Layout()
{
    CWnd* self = CWnd::FromHandle(window);
    if (!self)
        return;
    RECT client{};
    self->GetClientRect(&client);
    const SIZE margin = m_layout.Margin;
    const SIZE button = m_layout.ButtonSize;
    const int gap = m_layout.ControlGap.cx;
    const HWND shown = Visible(m_ok) ? m_ok : m_cancel;
    const int buttonLeft = client.right - margin.cx - button.cx;
    const int buttonTop = client.bottom - margin.cy - button.cy;
    if (shown)
        SetWindowPos(shown, nullptr, buttonLeft, buttonTop, button.cx, button.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_progress && Visible(m_progress))
        SetWindowPos(m_progress, nullptr, client.left + margin.cx, buttonTop,
                     std::max(0, buttonLeft - gap - client.left - margin.cx), button.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_log)
        SetWindowPos(m_log->Grid(), nullptr, client.left, client.top, client.right - client.left,
                     std::max(0, static_cast<int>(buttonTop - margin.cy - client.top)), SWP_NOZORDER | SWP_NOACTIVATE);
}

MessageResult CommDialog::OnNotify(NMHDR* header)
{
    if (header && header->code == PGN_LINKCLICK && m_log && header->hwndFrom == m_log->Grid()) {
        const auto* note = reinterpret_cast<const NMPROPGRID*>(header);
        if (auto* path = reinterpret_cast<IPath*>(note->rowData)) {
            KoString* text = nullptr;
            path->ToString(&text);
            COSPShellExecute().Open(String::Attach(text).c_str(), nullptr, nullptr, SW_SHOW);
        }
    }
    return {};
}

bool CommDialog::WaitForJob(int timeoutMs)
{
    const UINT limit = static_cast<UINT>(timeoutMs);
    if (Handle<ISignal2> pumping = Query<ISignal2>(m_completed.Get()); !!pumping)
        return pumping->WaitPumpingMessages(limit) == S_OK;
    // The library's plain signal offers no pumping wait: the layer's queue
    // is run here between short waits.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (m_completed->Wait(0) == S_OK)
            return true;
        if (timeoutMs != -1 && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(limit))
            return false;
        qm::platform::ui::PumpMessagesWithoutPainting();
        if (m_completed->Wait(5) == S_OK)
            return true;
    }
}

int CommDialog::Run(HWND owner, int timeoutMs)
{
    if (timeoutMs != 0) {
        if (!CreateModeless(owner))
            return endCode ? endCode : -1;
        // A window that refused to start has no job to wait for.
        const bool signalled = endCode == 0 && !!m_completed && WaitForJob(timeoutMs);
        if (signalled && autoClose) {
            // Dispatch the completion so that the window has settled its end.
            qm::platform::ui::PumpMessagesWithoutPainting();
            int result = endCode;
            if (result == 0) {
                const LONG state = StateOrFailure();
                if (!!jobError)
                    result = -1;
                else if (state == JobCancelled)
                    result = 2;
                else if (state == JobCompleted)
                    result = 1;
                else {
                    Ko_SetError(E_FAIL, jobError.ReleaseAndGetAddressOf());
                    result = -1;
                }
                endCode = result;
            }
            savePlacement = savePlacement && Visible(window);
            if (window)
                DestroyWindow(window);
            return result;
        }
        if (m_log)
            m_log->FlushQueuedEvents();
    }
    return RunModal(owner);
}

}  // namespace Ko::Dicom::Dialogs

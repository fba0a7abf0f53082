/*
 * Runs a service's job for the runners and carries datasets into and out of it. RunService picks
 * between the communication window and a window-less wait, by the rule in RunsInWindow. A
 * Collection is filled through Write and read with Next until a null dataset comes, which is how
 * CollectServiceResults drains the output before tagging it. ArrivingMatches instead hands matches
 * from one thread to another while the job still runs, with a lock around its shared list.
 */
#include "runner_frame.h"

#include "configuration/program_configuration.h"
#include "Ko/DicomServiceObjects.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/comm_dialog.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "platform/ui/ui_application.h"

namespace runner_frame {

namespace Services = Ko::Dicom::Services;

Collection::Collection()
{
    // The writer is asked of the reader's own object, so both handles work on one collection. If
    // either is not to be had its handle stays null, and Next or Write then does nothing.
    Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf());
    if (!!reader)
        reader->QueryInterface(Services::IDataWriter::IID, reinterpret_cast<void**>(writer.ReleaseAndGetAddressOf()));
}

Ko::Dicom::Dataset Collection::Next()
{
    Ko::Handle<Ko::Dicom::IDataset> next;
    // Any result but S_OK ends the reading, so a failed read looks the same to the caller as the
    // end of the data.
    if (!reader || reader->Read(next.ReleaseAndGetAddressOf()) != S_OK || !next)
        return Ko::Dicom::Dataset(nullptr);
    return Ko::Dicom::Dataset(next.Get());
}

void Collection::Write(const Ko::Dicom::Dataset& dataset)
{
    if (!!writer && !!dataset)
        writer->Write(dataset.Get());
}

HRESULT ArrivingMatches::Write(Ko::Dicom::IDataset* dataset)
{
    if (!dataset)
        return Ko_SetError(E_INVALIDARG, nullptr);
    Ko::Dicom::Dataset match{Ko::Handle<Ko::Dicom::IDataset>(dataset)};
    // The wrapper is built before the lock is taken, which keeps the lock down to the append
    // itself.
    std::lock_guard<std::mutex> guard(m_lock);
    m_arrived.push_back(std::move(match));
    return S_OK;
}

void ArrivingMatches::Take(std::vector<Ko::Dicom::Dataset>& results)
{
    // Moving and clearing happen under one lock: a match written meanwhile goes wholly into the
    // next batch and is neither lost nor taken twice.
    std::lock_guard<std::mutex> guard(m_lock);
    results.insert(results.end(), std::make_move_iterator(m_arrived.begin()), std::make_move_iterator(m_arrived.end()));
    m_arrived.clear();
}

bool RunsInWindow(HWND owner, DWORD flags)
{
    // Off the UI thread the answer is false whatever the owner and flags; on it, an owner alone is
    // enough.
    return qm::platform::ui::IsUiThread() && (owner || (flags & (kRunWithOwnerWindow | kAutoCloseWindow)));
}

namespace {

Ko::Error RunInWindow(Services::IService* service, Ko::Dicom::IAssociation* association, HWND owner, DWORD flags)
{
    ApplyServiceTimeLimits(association, owner != nullptr);
    auto window = Ko::Dicom::Dialogs::CreateCommDialog(flags);
    // "Display DICOM communications window" of the preferences.
    window->minimized = theConfiguration.m_displayDicomCommunicationsWindow == 0;
    // The service must be in place before Run or RunModal, as the job's error is read as soon as
    // that call returns.
    window->service = Ko::Handle<Services::IService>(service);
    if (flags & kRunWithOwnerWindow)
        window->Run(owner, -1);
    else
        window->RunModal(owner);
    Ko::Error error(window->jobError.Get());
    // Without this a null service for which the window set no error would pass for a success.
    if (!error && !service) {
        Ko_SetError(E_POINTER, error.ReleaseAndGetAddressOf());
    }
    return error;
}

}  // namespace

Ko::Error RunService(Services::IService* service, Ko::Dicom::IAssociation* association, HWND owner, DWORD flags)
{
    return RunsInWindow(owner, flags) ? RunInWindow(service, association, owner, flags)
                                      : RunServiceJob(service, association);
}

Ko::Error RunService(Services::IService* service, Ko::Dicom::IAssociation* association, HWND owner, DWORD flags,
                     const std::function<void()>& whileWaiting)
{
    // The window path does not use whileWaiting, so a caller must still take what has arrived
    // after the return.
    return RunsInWindow(owner, flags) ? RunInWindow(service, association, owner, flags)
                                      : RunServiceJob(service, association, whileWaiting);
}

int CollectServiceResults(Collection& output, std::vector<Ko::Dicom::Dataset>& results,
                          const CKoDicomServerEntry* server, DWORD flags)
{
    // Marks where the new results begin. With 3 already present and 2 read, entries 3 and 4 are
    // tagged, and the return value is the total of 5.
    const size_t first = results.size();
    for (Ko::Dicom::Dataset next = output.Next(); !!next; next = output.Next())
        results.push_back(next);
    TagServiceResults(results, first, server, flags);
    return static_cast<int>(results.size());
}

void TagServiceResults(std::vector<Ko::Dicom::Dataset>& results, size_t first, const CKoDicomServerEntry* server,
                       DWORD flags)
{
    if (!(flags & kTagResultsWithServerName) || !server)
        return;
    for (size_t i = first; i < results.size(); ++i)
        SetDicomString(results[i], kServerNameTag, server->m_name, TRUE);
}

// The format must hold exactly one %s, since the value is passed as a plain character pointer.
void Logf(CKoDicomLogging* log, const char* format, const CString& value)
{
    CString text;
    text.Format(format, value.GetString());
    log->LogText(text);
}

}  // namespace runner_frame

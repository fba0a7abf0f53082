/*
 * Sends the entries of a transfer list to one server, one C-STORE at a time, and records the
 * result in each entry. RunStoreService lets the list prepare an entry through First or Next,
 * opens a new association for it, runs the service, turns state, reply and error into a status,
 * and gives the entry back through FinishEntry. An unreachable server ends the loop at once, while
 * other send failures affect only their own entry. Error texts travel in OSPLastError, so its
 * value matters between calls.
 */
#include "dicom_client/store_runner.h"

#include <vector>

#include "Ko/DicomServiceObjects.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_client/association_setup.h"
#include "dicom_client/client_logging.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/service_run.h"
#include "dicom_client/transfer_list.h"
#include "runner_frame.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

using Ko::Dicom::Dataset;
namespace Services = Ko::Dicom::Services;

void StoreRunnerLogLine(CKoDicomLogging* log, const CString& text)
{
    if (log && log->IsOpen())
        log->LogText(text);
}

// Expects OSPLastError to hold the cause already, and puts the name of the step in front of it.
int FailWithPrefix(CKoDicomLogging* log)
{
    OSPLastError = OSPTranslate("Send C-STORE Request: ") + OSPLastError;
    StoreRunnerLogLine(log, OSPLastError);
    return kServiceFailed;
}

// A store that the service could not send (no accepted context for the
// class) ends the job without a reply or error; it is no success.
bool MarkNotSent(Ko::Dicom::IAssociation* association, const CKoDicomServerEntry& server,
                 CKoDicomCommunicationTransferListEntry& entry)
{
    // The class used for the transfer can differ from the stored one, and it is the one that had
    // to be negotiated; the stored class applies only where no transfer class is set.
    const CString uid = entry.m_transferSopClassUid.IsEmpty() ? entry.m_sopClassUid : entry.m_transferSopClassUid;
    CString refused;
    if (CheckAcceptedAbstractSyntax(association, uid, &refused))
        return false;
    // CheckAcceptedAbstractSyntax may leave the text empty, and the entry should still carry a
    // reason.
    if (refused.IsEmpty())
        refused.Format(OSPTranslate("Did not receive the SOP Class UID (%s) encoding from the server '%s'.  %s\n"),
                       uid.GetString(), server.m_name.GetString(), GetKoLastErrorMessage().GetString());
    entry.m_status = kTransferAbstractRejected;
    entry.m_statusText = refused;
    OSPLastError = refused;
    return true;
}

// WSAECONNABORTED, WSAECONNRESET or WSAEDISCON anywhere in the error chain.
bool IsConnectionDropped(const Ko::Error& error)
{
    // Follows the error details for at most 16 levels, so a very long or circular chain still
    // comes to an end.
    Ko::Handle<Ko::IError> current(error.Get());
    for (int depth = 0; !!current && depth < 16; ++depth) {
        const HRESULT code = current->GetCode();
        // The code may come plain or wrapped as an HRESULT: a connection reset matches both as
        // 10054 and as 0x80072746.
        for (const DWORD dropped : {10053u, 10054u, 10101u})
            if (code == static_cast<HRESULT>(dropped) || code == HRESULT_FROM_WIN32(dropped))
                return true;
        Ko::Handle<Ko::IError> detail;
        if (FAILED(current->GetDetail(detail.ReleaseAndGetAddressOf())))
            break;
        current = detail;
    }
    return false;
}

}  // namespace

// For callers that have no use for the negotiated association, which is discarded on return.
int DicomStoreImages(const CKoDicomServerEntry* server, CKoDicomCommunicationTransferList* list,
                     CKoDicomLogging* log, HWND owner, DWORD flags)
{
    Ko::Dicom::Association association;
    return RunStoreService(server, association, list, log, owner, flags);
}

int RunStoreService(const CKoDicomServerEntry* server, Ko::Dicom::Association& association,
                    CKoDicomCommunicationTransferList* list, CKoDicomLogging* log, HWND owner, DWORD flags)
{
    using namespace runner_frame;
    // The order of the two tests matters: a null server fails even with an empty list, whereas an
    // empty or null list for a valid server counts as success.
    if (!server)
        return kServiceFailed;
    if (!list || list->GetCount() == 0)
        return kServiceSucceeded;
    if (log && log->IsOpen()) {
        CString text;
        text.Format("Sending C-STORE command to server (%lu files)", static_cast<unsigned long>(list->GetCount()));
        log->LogText(text);
    }
    if (!CreateServerAssociation(server, association, log))
        return kServiceFailed;
    // Splitting comes before the SOP classes are collected, so that the classes proposed to the
    // server are those of the entries really sent.
    if (server->HasOption(CKoDicomServerEntry::SplitMultiFrame)) {
        StoreRunnerLogLine(log, "Splitting necessary files");
        if (!list->SplitMultiFrame(log))
            return FailWithPrefix(log);
    }
    if (log) {
        LogServerDefinition(*log, 0, "Store Image", server);
        LogTransferList(*log, 0, "Store Image DS", list);
    }
    std::vector<CString> classes;
    list->CollectSOPClasses(server, classes);
    CKoDicomCommunicationTransferListEntry* entry = list->First(server, association.Get(), log, FALSE, FALSE);
    if (!entry)
        return FailWithPrefix(log);
    bool first = true;
    while (entry) {
        if (log)
            LogTransferEntry(*log, 0, "C-STORE", entry);
        // Each entry gets an association of its own, so a refused or broken one does not carry
        // over to the next image.
        Ko::Dicom::Association sending;
        if (!CreateServerAssociation(server, sending, log))
            return kServiceFailed;
        const CString& transferClass =
            entry->m_transferSopClassUid.IsEmpty() ? entry->m_sopClassUid : entry->m_transferSopClassUid;
        // Preparation labels reversibly coded JPEG 2000 data lossless-only.
        const bool losslessJpeg2000 =
            GetDicomString(entry->m_dataset, 0x00020010).CompareNoCase("1.2.840.10008.1.2.4.90") == 0;
        // The transfer class is passed separately only for JPEG 2000 lossless data; for anything
        // else the argument is null.
        PrepareStoreAssociation(sending.Get(), server->m_serverAeTitle, server->m_clientAeTitle,
                                server->m_maximumPduLength, 0, classes,
                                losslessJpeg2000 ? transferClass.GetString() : nullptr);
        Ko::Handle<Services::IService> service;
        Ko_CreateDicomService(sending.Get(), &Services::IStore::IID, service.ReleaseAndGetAddressOf());
        Collection input;
        Collection output;
        if (!!service) {
            input.Write(entry->m_dataset);
            service->SetReader(input.reader.Get());
            service->SetWriter(output.writer.Get());
        }
        const Ko::Error jobError = RunService(service.Get(), sending.Get(), owner, flags);
        if (first) {
            // Later entries choose their syntax from what this one negotiated.
            association = sending;
            first = false;
        }
        // The service codes the image in the syntax the peer accepted.
        if (log && log->IsOpen() && HasAcceptedContexts(sending.Get()) &&
            CheckAcceptedAbstractSyntax(sending.Get(), transferClass, nullptr)) {
            CString text;
            text.Format("Transfer Syntax after compression handling: %s",
                        GetAcceptedTransferSyntax(sending.Get(), transferClass).GetString());
            log->LogTextIndented(5, text);
        }
        const Dataset reply = output.Next();
        // If the service could not be created, the state is set to failed here, so the entry takes
        // the ordinary failure path.
        const LONG state = !!service ? service->GetState() : Ko::JobFailed;
        int result = InterpretServiceResult(state, reply, jobError);
        // The value -1 is used only inside this loop: MarkNotSent has already given the entry its
        // status and text, so the last branch merely logs them.
        if (result == kServiceSucceeded && !reply && MarkNotSent(sending.Get(), *server, *entry))
            result = -1;
        if (result == kServiceSucceeded) {
            entry->m_status = kTransferStored;
            StoreRunnerLogLine(log, "Success");
        } else if (result == kServiceUnreachable) {
            const CString text = OSPTranslate("The server could not be reached");
            entry->m_status = kTransferUnreachable;
            entry->m_statusText = text;
            OSPLastError = text;
            StoreRunnerLogLine(log, text);
            // The current entry is finished with its own status first; the remaining ones are then
            // marked unreachable without another connection attempt.
            list->FinishEntry(server, log, entry);
            list->SetStatusOfPending(kTransferUnreachable, text);
            return kServiceUnreachable;
        } else if (result != -1) {
            if (log && log->IsOpen()) {
                CString text;
                text.Format("Store Service State: %s", GetJobStateName(state).GetString());
                log->LogText(text);
                log->LogText(OSPLastError);
                log->LogDataset("Error DS", reply, TRUE);
            }
            // A server that dropped the connection mid-transfer is told
            // apart by its code, not by another system's message text, so
            // the forward can be resubmitted.
            if (IsConnectionDropped(jobError))
                OSPLastError = OSPTranslate("The connection was prematurely closed by the server.") + " " + OSPLastError;
            // The failure stays with this entry and the loop goes on to the next one.
            entry->m_status = kTransferFailed;
            entry->m_statusText = OSPLastError;
        } else {
            StoreRunnerLogLine(log, entry->m_statusText);
        }
        list->FinishEntry(server, log, entry);
        entry = list->Next(server, association.Get(), log, FALSE, FALSE);
    }
    // One stored image is enough for success: with one stored and two rejected the result is still
    // kServiceSucceeded, so callers must look at the entries to find the failures.
    if (list->AnyStored())
        return kServiceSucceeded;
    OSPLastError = OSPTranslate("None of the images could be successfully sent to the specified server.");
    return kServiceFailed;
}

/*
 * Asks a DICOM server to confirm that it has stored a set of instances, and marks those it reports
 * as failed in a transfer list. CheckStorageCommitment collects the class and instance UIDs from
 * the list, RequestStorageCommitment sends them as one request and gathers the reports, and
 * MarkUncommittedEntries writes the failures back. The two UID vectors are parallel: index i in
 * both describes the same instance. The caller may supply the association, or let
 * DicomCheckStorageCommitment use a local one.
 */
#include "dicom_client/storage_commitment.h"

#include "Ko/DicomCommitmentPrint.h"
#include "Ko/DicomServiceObjects.h"
#include "Ko/Identifiers.h"
#include "Ko/PropertySet.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/dimse_status_text.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_client/association_setup.h"
#include "dicom_client/client_logging.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/service_run.h"
#include "dicom_client/transfer_list.h"
#include "runner_frame.h"
#include "utility/translator.h"

#include <algorithm>

namespace {

using Ko::Dicom::Dataset;
namespace Services = Ko::Dicom::Services;

// The SOP class and the well-known instance that DICOM defines for the storage commitment push
// model; the request has to address both.
constexpr const char* kPushModelClass = "1.2.840.10008.1.20.1";
constexpr const char* kPushModelInstance = "1.2.840.10008.1.20.1.1";
// Tags hold the group in the upper 16 bits and the element in the lower: 0x00081198 is
// (0008,1198).
constexpr uint32_t kEventTypeId = 0x00001002;
constexpr uint32_t kFailedSopSequence = 0x00081198;
constexpr uint32_t kReferencedSopSequence = 0x00081199;
constexpr uint32_t kReferencedSopClass = 0x00081150;
constexpr uint32_t kReferencedSopInstance = 0x00081155;
constexpr uint32_t kFailureReason = 0x00081197;

// Each request gets its own transaction UID, which DICOM uses to tie a later report to its
// request.
CString NewTransactionUid()
{
    Ko::String uid;
    Ko_CreateDicomUid(Ko::String("1").Get(), uid.ReleaseAndGetAddressOf());
    return qm::dicom::ToCString(uid);
}

CString ReasonText(const Dataset& item)
{
    const Ko::Dicom::Element reason = item.GetElement(kFailureReason);
    int64_t code = 0;
    // A missing, unreadable or zero reason falls back to the general text. Any other value is
    // looked up by its low 16 bits, so 0x0112 is passed on as it is.
    if (!reason || !reason.TryGetInt64(0, code) || code == 0)
        return OSPTranslate("General Failure");
    return qm::dicom::ToCString(DimseStatusText(static_cast<uint32_t>(code & 0xFFFF)));
}

}  // namespace

Dataset BuildStorageCommitmentRequest(const std::vector<CString>& classUids, const std::vector<CString>& instanceUids)
{
    Dataset request;
    // 0x0130 is the N-ACTION request command. The elements of group 0000 form the command; the
    // transaction UID and the sequence form the data.
    request.GetOrCreate(0x00000100).SetInt64(0, 0x0130);
    SetDicomString(request, 0x00000003, kPushModelClass, TRUE);
    SetDicomString(request, 0x00001001, kPushModelInstance, TRUE);
    request.GetOrCreate(0x00001008).SetInt64(0, 1);
    request.GetOrCreate(0x00000110).SetInt64(0, 1);
    // Any value other than 0x0101 announces that a dataset follows the command, so 0 is enough
    // here.
    request.GetOrCreate(0x00000800).SetInt64(0, 0);
    SetDicomString(request, 0x00081195, NewTransactionUid(), TRUE);
    const Ko::Dicom::Element sequence = request.GetOrCreate(kReferencedSopSequence);
    // Stops at the shorter vector: 3 classes and 2 instances give items 0 and 1.
    // RequestStorageCommitment refuses unequal lengths beforehand, so this matters only to direct
    // callers.
    for (size_t i = 0; i < instanceUids.size() && i < classUids.size(); ++i) {
        Dataset item;
        SetDicomString(item, kReferencedSopClass, classUids[i], TRUE);
        SetDicomString(item, kReferencedSopInstance, instanceUids[i], TRUE);
        sequence.SetItem(static_cast<UINT>(i), item);
    }
    return request;
}

void MarkUncommittedEntries(const std::vector<Dataset>& reports, CKoDicomCommunicationTransferList& list)
{
    for (const Dataset& report : reports) {
        // Event type 1 reports that every instance was committed, so there is nothing to mark.
        if (GetDicomInt64(report, kEventTypeId) == 1)
            continue;
        // A report names its failed instances inside the Failed SOP
        // Sequence only; each item carries its own reason.
        const Ko::Dicom::Element failed = report.GetElement(kFailedSopSequence);
        // A report without the sequence marks nothing, and entries that no report names as failed
        // keep their status.
        for (UINT i = 0; !!failed && i < failed.GetCount(); ++i) {
            const Dataset item = failed.GetItem(i);
            const CString uid = GetDicomString(item, kReferencedSopInstance);
            if (!uid.IsEmpty())
                list.SetStatusBySOPInstanceUID(uid, kTransferNotCommitted, ReasonText(item));
        }
    }
}

int RequestStorageCommitment(const CKoDicomServerEntry* server, Ko::Dicom::Association& association,
                             const std::vector<CString>& classUids, const std::vector<CString>& instanceUids,
                             std::vector<Dataset>& results, CKoDicomLogging* log, HWND owner, DWORD flags)
{
    using namespace runner_frame;
    // Checked before connecting, since a UID without its partner could not be described in the
    // request.
    if (!server || classUids.size() != instanceUids.size())
        return kServiceFailed;
    const Dataset request = BuildStorageCommitmentRequest(classUids, instanceUids);
    Collection output;
    // Fills the caller's association object, which therefore remains available to the caller after
    // the run.
    if (!CreateServerAssociation(server, association, log))
        return kServiceFailed;
    if (log) {
        LogServerDefinition(*log, 0, "Check Storage Commitment", server);
        log->LogDataset("Check Storage Commitment", request, TRUE);
    }
    PrepareStorageCommitmentAssociation(association.Get(), server->m_serverAeTitle, server->m_clientAeTitle,
                                        server->m_maximumPduLength, 0);
    Ko::Handle<Services::IService> service;
    Ko_CreateDicomService(association.Get(), &Services::IStorageCommit::IID, service.ReleaseAndGetAddressOf());
    Collection input;
    if (!!service) {
        Ko::Handle<Ko::IPropertySet> options;
        service->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(options.ReleaseAndGetAddressOf()));
        if (!!options) {
            // The setting is in milliseconds and the option in whole seconds, rounded down but at
            // least 1: 15000 gives 15, 1999 gives 1, and 500 would give 0 and is raised to 1.
            const UINT seconds = std::max<UINT>(1, GetServiceTimeLimits().commitmentReportMs / 1000);
            Ko::Variant value;
            Ko_InitVariantFromUInt32(&value, seconds);
            Ko::PropertySet(options.Get()).SetValue("ReportTimeout", value);
        }
        input.Write(request);
        // Request, reader, writer and report timeout all have to be in place before RunService
        // starts the job.
        service->SetReader(input.reader.Get());
        service->SetWriter(output.writer.Get());
    }
    const Ko::Error jobError = RunService(service.Get(), association.Get(), owner, flags);
    // Collected before the log is written, because the log lists these same datasets.
    CollectServiceResults(output, results, server, flags);
    const LONG state = !!service ? service->GetState() : Ko::JobFailed;
    if (log) {
        Logf(log, "Check Storage Commitment Service State: %s", GetJobStateName(state));
        Logf(log, "Check Storage Commitment Error Message: %s", GetKoErrorText(jobError));
        log->LogAssociation("Check Storage Commitment Reply", association);
        log->LogDatasetList("Check Storage Commitment Reply DS", results, TRUE);
    }
    return InterpretServiceResult(state, output.Next(), jobError);
}

int CheckStorageCommitment(const CKoDicomServerEntry* server, Ko::Dicom::Association& association,
                           CKoDicomCommunicationTransferList* list, CKoDicomLogging* log, HWND owner, DWORD flags)
{
    // With nothing to confirm, this succeeds without contacting the server, even if server is
    // null.
    if (!list || list->GetCount() == 0)
        return kServiceSucceeded;
    std::vector<CString> classes;
    std::vector<CString> instances;
    for (int i = 0; i < list->GetCount(); ++i) {
        const CKoDicomCommunicationTransferListEntry* entry = list->GetAt(i);
        // m_transferSopClassUid takes precedence and m_sopClassUid is the fallback. Both vectors
        // grow once per entry, which keeps them equally long.
        classes.push_back(entry->m_transferSopClassUid.IsEmpty() ? entry->m_sopClassUid
                                                                 : entry->m_transferSopClassUid);
        instances.push_back(entry->m_sopInstanceUid);
    }
    std::vector<Dataset> results;
    const int result = RequestStorageCommitment(server, association, classes, instances, results, log, owner, flags);
    // Done whatever the result, so reports that came before a failure still count. The marks do
    // not alter the return value; which instances failed is seen from the entries' status.
    MarkUncommittedEntries(results, *list);
    return result;
}

int DicomCheckStorageCommitment(const CKoDicomServerEntry* server, CKoDicomCommunicationTransferList* list,
                                CKoDicomLogging* log, HWND owner, DWORD flags)
{
    // This association lasts only for the call; use CheckStorageCommitment to keep it afterwards.
    Ko::Dicom::Association association;
    return CheckStorageCommitment(server, association, list, log, owner, flags);
}

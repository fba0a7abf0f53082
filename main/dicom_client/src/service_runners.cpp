/*
 * Carries out the echo, find, retrieve, worklist and print requests of a DICOM client through one
 * shared function, RunBody. It creates and prepares an association, creates the matching service,
 * connects a reader for the request and a writer for the answers, runs the job and hands its state
 * to InterpretServiceResult. The public functions merely choose the body and the optional
 * arguments. Result sets are appended to the caller's vector, which is not cleared first. A
 * retrieve gets two extra checks after the job: the status of the server's final response and
 * whether images are missing.
 */
#include "dicom_client/service_runners.h"

#include <atomic>
#include <mutex>

#include "Ko/ClientString.h"
#include "Ko/DicomCommitmentPrint.h"
#include "Ko/DicomDataIo.h"
#include "Ko/DicomQueryRetrieve.h"
#include "Ko/DicomServiceObjects.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_client/association_setup.h"
#include "dicom_client/client_logging.h"
#include "dicom_client/comm_dialog.h"
#include "dicom_client/default_service_provider.h"
#include "dicom_client/object_block.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/service_run.h"
#include "utility/last_error.h"
#include "retrieve_shortfall.h"
#include "runner_frame.h"

namespace {

using Ko::Dicom::Dataset;
using namespace runner_frame;
namespace Services = Ko::Dicom::Services;

// Selects the texts, association setup, service interface and result handling inside RunBody.
enum class Body { Echo, Find, Retrieve, Worklist, Print };

// The state and error members are format strings that take one string each; the others are plain
// titles for the log.
struct BodyTexts {
    const char* title;
    const char* state;
    const char* error;
    const char* association;
    const char* reply;
};

// The texts are function statics, so the returned reference stays valid after the call. Worklist
// is the default case.
const BodyTexts& TextsOf(Body body)
{
    static const BodyTexts kEcho{"Echo Server", "Echo Service State: %s", "Echo Server Error Message: %s",
                                 "Echo Server Reply", "Echo Server Reply DS"};
    static const BodyTexts kFind{"Find Data", "Find Data Service State: %s", "Find Data Error Message: %s",
                                 "Find Data Reply", "Find Data Reply DS"};
    static const BodyTexts kRetrieve{"Get Data", "Retrieve Service State: %s", "Retrieve Error Message: %s",
                                     "Retrieve Reply", "Retrieve Reply DS"};
    static const BodyTexts kPrint{"Print", "Print Service State: %s", "Print Error Message: %s", "Print Reply",
                                  "Print Reply DS"};
    static const BodyTexts kWorklist{"Find Worklist", "Find Worklist Service State: %s",
                                     "Find Worklist Error Message: %s", "Find Worklist Reply",
                                     "Find Worklist Reply DS"};
    switch (body) {
    case Body::Echo: return kEcho;
    case Body::Find: return kFind;
    case Body::Retrieve: return kRetrieve;
    case Body::Print: return kPrint;
    default: return kWorklist;
    }
}

// The final response of a retrieve: its status decides the run even when the
// job itself completed (a peer that refuses the sub-operations ends the
// exchange without failing the job).
class FinalStatusSink final : public Ko::Dicom::Impl::ObjectBlock<FinalStatusSink, Services::IRetrieveEvents> {
public:
    void OnRetrieved(Services::IRetrieve*, Ko::Dicom::IDataset* message) override { Record(message); }
    void OnRetrieveError(Services::IRetrieve*, Ko::Dicom::IDataset* message, Ko::IError*) override { Record(message); }

    // Gives -1 as long as no final response has been recorded, which IsFailureStatus does not
    // count as a failure.
    int Status() const { return m_status.load(); }
    // The final response with the server's sub-operation counts; empty
    // until one has come.
    Dataset Final() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_final;
    }

private:
    // Both events end up here, since a final response can come with an error as well as without
    // one. If several pass the filter, the last one stays.
    void Record(Ko::Dicom::IDataset* message)
    {
        if (!message)
            return;
        const Dataset d{Ko::Handle<Ko::Dicom::IDataset>(message)};
        const int64_t command = GetDicomInt64(d, 0x00000100);
        const Ko::Dicom::Element status = d.GetElement(0x00000900);
        int64_t value = 0;
        // Bit 0x8000 of the command field marks a response, and 0xFF00 and 0xFF01 are the pending
        // statuses. So 0x8021 (C-MOVE response) with 0xFF00 is passed over, while 0x8021 with
        // 0xB000 or 0 is kept. A message without a readable status is ignored.
        if ((command & 0x8000) && !!status && status.TryGetInt64(0, value) && value != 0xFF00 && value != 0xFF01) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_final = d;
            m_status = static_cast<int>(value & 0xFFFF);
        }
    }

    // Atomic so that Status can read it without the lock; the dataset itself needs the lock.
    std::atomic<int> m_status{-1};
    mutable std::mutex m_lock;
    Dataset m_final{nullptr};
};

bool IsFailureStatus(int status)
{
    // Leaves out -1 (no response), 0 (success) and the warnings 0x0001 and 0xBxxx: 0xB007 & 0xF000
    // is 0xB000, so it passes as a warning, while 0xA702 gives 0xA000 and counts as a failure.
    return status > 0 && status != 0x0001 && (status & 0xF000) != 0xB000;
}

// The listener of C-MOVE sub-operations is named by every IPv4 address: the
// host name's own address is a loopback one on many systems and cannot be
// reached from the server. The retrieve narrows it to the local address of
// its connection to the server, and admits only that server calling.
Ko::Net::Endpoint MoveListenerEndpoint(const CKoDicomServerEntry& server)
{
    Ko::Net::Endpoint endpoint;
    // C-MOVE images arrive over a separate association that the server opens, so the port here is
    // the client's own and not the server's.
    Ko_ResolveAddress(Ko::String("0.0.0.0").Get(), static_cast<INT>(server.m_clientPort),
                      endpoint.ReleaseAndGetAddressOf());
    return endpoint;
}

// Works in a fixed order: association, log, service, reader and writer, run, collection, log,
// verdict. modelUid matters only to a find, printReply only to a print, and arrived only where
// results are collected. The return value is one of the kService codes.
int RunBody(Body body, const CKoDicomServerEntry* server, const char* modelUid, const Dataset& request,
            std::vector<Dataset>* results, CKoDicomLogging* log, HWND owner, DWORD flags, Dataset* printReply = nullptr,
            const ServiceResultsArrived* arrived = nullptr)
{
    Collection output;
    if (!server)
        return kServiceFailed;
    Ko::Dicom::Association association;
    // An early return here leaves results untouched and logs nothing from this function.
    if (!CreateServerAssociation(server, association, log))
        return kServiceFailed;
    const BodyTexts& texts = TextsOf(body);
    if (log) {
        LogServerDefinition(*log, 0, texts.title, server);
        if (body == Body::Find) {
            CString title;
            title.Format("CFind information model '%s'", modelUid ? modelUid : "");
            log->LogDataset(title, request, TRUE);
        } else if (body == Body::Retrieve) {
            log->LogDataset("CGet/CMove Dataset", request, TRUE);
        } else if (body == Body::Worklist) {
            log->LogDataset(texts.title, request, TRUE);
        }
    }
    // Steers three choices that have to agree: the models proposed on the association, those set
    // on the retrieve service, and the model UID written into the request.
    const bool moveOnly = server->HasOption(CKoDicomServerEntry::MoveOnly);
    // The echo case leaves this default in place; the other cases replace it.
    const GUID* kind = &Services::IVerify::IID;
    switch (body) {
    case Body::Echo:
        PrepareEchoAssociation(association.Get(), server->m_serverAeTitle, server->m_clientAeTitle,
                               server->m_maximumPduLength, 0);
        break;
    case Body::Find:
        PrepareFindAssociation(association.Get(), server->m_serverAeTitle, server->m_clientAeTitle,
                               server->m_maximumPduLength, 0);
        kind = &Services::IQuery::IID;
        break;
    case Body::Worklist:
        PrepareWorklistAssociation(association.Get(), server->m_serverAeTitle, server->m_clientAeTitle,
                                   server->m_maximumPduLength, 0);
        kind = &Services::IQuery::IID;
        break;
    case Body::Retrieve:
        PrepareRetrieveAssociation(association.Get(), server->m_serverAeTitle, server->m_clientAeTitle,
                                   server->m_maximumPduLength, 0, TRUE, !moveOnly, TRUE);
        kind = &Services::IRetrieve::IID;
        break;
    case Body::Print:
        PreparePrintAssociation(association.Get(), server->m_serverAeTitle, server->m_clientAeTitle,
                                server->m_maximumPduLength, 0);
        kind = &Services::IPrint::IID;
        break;
    }
    Ko::Handle<Services::IService> service;
    // The outcome is read from the handle: if it stays null, the steps below skip the service and
    // the state is taken as JobFailed.
    Ko_CreateDicomService(association.Get(), kind, service.ReleaseAndGetAddressOf());
    // Declared outside the block so that the provider and the event sink are still held while the
    // job runs; the sink is also read afterwards.
    Ko::Handle<Services::IServiceProvider> provider;
    Ko::Handle<Services::IRetrieveEvents> finalStatus;
    if (body == Body::Retrieve && !!service) {
        Ko::Handle<Services::IRetrieve> retrieve;
        service->QueryInterface(Services::IRetrieve::IID, reinterpret_cast<void**>(retrieve.ReleaseAndGetAddressOf()));
        if (!!retrieve) {
            using namespace Services::QueryRetrieveModel;
            // A server that is not move-only may be asked by either C-GET or C-MOVE.
            retrieve->SetModels(moveOnly ? StudyRootMove : StudyRootGet | StudyRootMove);
            const Ko::Net::Endpoint endpoint = MoveListenerEndpoint(*server);
            provider = Ko::Dicom::CreateDefaultServiceProvider(endpoint.Get(), nullptr);
            retrieve->SetServiceProvider(provider.Get());
        }
        finalStatus = FinalStatusSink::Create();
        Ko::Handle<Ko::IEventSource> events;
        service->QueryInterface(Ko::IEventSource::IID, reinterpret_cast<void**>(events.ReleaseAndGetAddressOf()));
        // Has to be connected before the run, or the final response would go unseen and the status
        // would stay -1.
        if (!!events && !!finalStatus)
            events->Advise(finalStatus.Get());
    }
    Collection input;
    // A window-less query with a caller that takes its matches as they come
    // has them written where the waiting thread can take them in.
    Ko::Handle<Services::IDataWriter> arriving;
    // These conditions also guarantee what takeArrived relies on: results, arrived and the writer
    // are all non-null. From here on, a non-null arriving stands for this way of delivery.
    if (!!service && arrived && *arrived && results && body == Body::Find && !RunsInWindow(owner, flags))
        arriving = ArrivingMatches::Create();
    if (!!service) {
        // An echo carries no dataset, so it gets no reader.
        if (body != Body::Echo) {
            Dataset sent = request;
            // The caller's information model goes with the request, so that
            // a study root query is asked as one when the peer accepts both.
            if (body == Body::Find && modelUid && *modelUid && !!request) {
                // The model is written into a clone, so the caller's dataset stays as it was.
                sent = request.Clone();
                SetDicomString(sent, 0x00000002, modelUid, TRUE);
            }
            // A retrieve asks in the study root: the association also
            // proposes the patient root models, which a server matches
            // without a Patient ID to nothing. A model the caller named
            // stays; one the server refused gives way to those it accepted.
            if (body == Body::Retrieve && !!request && !request.Contains(0x00000002)) {
                sent = request.Clone();
                // With MoveOnly the move model is named; otherwise the get model is, although both
                // were enabled on the service.
                SetDicomString(sent, 0x00000002,
                               moveOnly ? kStudyRootMoveModelUid : kStudyRootGetModelUid, TRUE);
            }
            input.Write(sent);
            service->SetReader(input.reader.Get());
        }
        // Matches go to one writer only. With arriving in use, nothing from the service reaches
        // output.
        service->SetWriter(!!arriving ? arriving.Get() : output.writer.Get());
    }
    // Separates older entries from those of this run: with 3 entries before and 2 new ones, the
    // new ones start at index 3.
    const size_t earlier = results ? results->size() : 0;
    // Moves what has come so far into results and reports it by its first new index. The new
    // entries are tagged before the callback sees them, and a pass that brings nothing new makes
    // no callback.
    const auto takeArrived = [&] {
        const size_t first = results->size();
        static_cast<ArrivingMatches*>(arriving.Get())->Take(*results);
        if (results->size() == first)
            return;
        TagServiceResults(*results, first, server, flags);
        (*arrived)(*results, first);
    };
    // Only the first form passes takeArrived along to be called during the wait.
    const Ko::Error jobError =
        !!arriving ? RunService(service.Get(), association.Get(), owner, flags, takeArrived)
                   : RunService(service.Get(), association.Get(), owner, flags);
    Dataset reply(nullptr);
    std::vector<Dataset> collected;
    if (body == Body::Echo || body == Body::Print) {
        // These two bodies answer with a single dataset, which is taken before the log so that it
        // can be written there.
        reply = output.Next();
    } else if (!!arriving) {
        // Last pass, for matches written after the final call during the wait; without it they
        // would be lost.
        takeArrived();
    } else if (results) {
        // Here the callback comes once, after the run, with everything that was collected.
        CollectServiceResults(output, *results, server, flags);
        if (arrived && *arrived && results->size() > earlier)
            (*arrived)(*results, earlier);
    }
    if (log) {
        const LONG state = !!service ? service->GetState() : Ko::JobFailed;
        Logf(log, texts.state, GetJobStateName(state));
        Logf(log, texts.error, GetKoErrorText(jobError));
        log->LogAssociation(texts.association, association);
        if (body == Body::Echo || body == Body::Print)
            log->LogDataset(texts.reply, reply, TRUE);
        else
            log->LogDatasetList(texts.reply, results ? *results : collected, TRUE);
    }
    const LONG state = !!service ? service->GetState() : Ko::JobFailed;
    if (body == Body::Print && printReply)
        *printReply = reply;
    // Echo and print took their reply above; a second Next would replace it.
    if (body != Body::Echo && body != Body::Print)
        reply = output.Next();
    // The sink is created only when there is a service, so the service needs no test of its own in
    // this block.
    if (!!finalStatus) {
        Ko::Handle<Ko::IEventSource> events;
        service->QueryInterface(Ko::IEventSource::IID, reinterpret_cast<void**>(events.ReleaseAndGetAddressOf()));
        // Disconnected before the sink is read and released, to end the event connection made
        // above.
        if (!!events)
            events->Unadvise(finalStatus.Get());
        const int status = static_cast<FinalStatusSink*>(finalStatus.Get())->Status();
        // Only a completed job is overruled here; other states go to InterpretServiceResult with
        // their own error. For example, a completed job with final status 0xA801 gets a small
        // dataset holding that status, from which the message is made, and ends as kServiceFailed.
        if (state == Ko::JobCompleted && IsFailureStatus(status)) {
            Dataset failed;
            failed.GetOrCreate(0x00000900).SetInt64(0, status);
            CheckDimseResponseStatus(failed, jobError);
            return kServiceFailed;
        }
        // The images that came are kept; the answer says which did not.
        if (state == Ko::JobCompleted && results) {
            // Only this run's images are compared with the request: if results grew from 10 to 14
            // entries, the last 4 are used. This local list hides the callback parameter of the
            // same name.
            const std::vector<Dataset> arrived(results->begin() + static_cast<std::ptrdiff_t>(earlier), results->end());
            const CString missing = DescribeMissingImages(request, static_cast<FinalStatusSink*>(finalStatus.Get())->Final(),
                                                          arrived);
            if (!missing.IsEmpty()) {
                if (log)
                    Logf(log, texts.error, missing);
                // The images stay in results although the call returns kServiceFailed, so a caller
                // can find entries there even after a failure.
                OSPLastError = missing;
                return kServiceFailed;
            }
        }
    }
    return InterpretServiceResult(state, reply, jobError);
}

}  // namespace

int DicomEchoServer(const CKoDicomServerEntry* server, CKoDicomLogging* log, HWND owner, DWORD flags)
{
    // Without a request or a results vector, the return code and the log are all that an echo
    // yields.
    return RunBody(Body::Echo, server, nullptr, Dataset(nullptr), nullptr, log, owner, flags);
}

int DicomFindData(const CKoDicomServerEntry* server, const char* modelUid, const Dataset& identifier,
                  std::vector<Dataset>& results, CKoDicomLogging* log, HWND owner, DWORD flags)
{
    // Matches are delivered only through results, after the run; there is no callback.
    return RunBody(Body::Find, server, modelUid, identifier, &results, log, owner, flags);
}

int DicomFindPatientRoot(const CKoDicomServerEntry* server, const Dataset& identifier, std::vector<Dataset>& results,
                         CKoDicomLogging* log, HWND owner, DWORD flags)
{
    return DicomFindData(server, kPatientRootFindModel, identifier, results, log, owner, flags);
}

int DicomFindPatientRoot(const CKoDicomServerEntry* server, const Dataset& identifier, std::vector<Dataset>& results,
                         CKoDicomLogging* log, HWND owner, DWORD flags, const ServiceResultsArrived& arrived)
{
    // Same query as the overload above, but arrived is called with new matches: during the wait
    // when no window is shown, otherwise once at the end.
    return RunBody(Body::Find, server, kPatientRootFindModel, identifier, &results, log, owner, flags, nullptr,
                   &arrived);
}

int DicomRetrieveData(const CKoDicomServerEntry* server, const Dataset& identifier, std::vector<Dataset>& results,
                      CKoDicomLogging* log, HWND owner, DWORD flags)
{
    // No model UID is passed; RunBody fills in a study root model if the identifier names none.
    return RunBody(Body::Retrieve, server, nullptr, identifier, &results, log, owner, flags);
}

int DicomFindWorklist(const CKoDicomServerEntry* server, const Dataset& query, std::vector<Dataset>& results,
                      CKoDicomLogging* log, HWND owner, DWORD flags)
{
    return RunBody(Body::Worklist, server, nullptr, query, &results, log, owner, flags);
}

int DicomPrint(const CKoDicomServerEntry* server, const Dataset& request, Dataset& reply, CKoDicomLogging* log,
               HWND owner, DWORD flags)
{
    // Cleared first, so that an early failure in RunBody does not leave the caller with an old
    // reply.
    reply = Dataset(nullptr);
    return RunBody(Body::Print, server, nullptr, request, nullptr, log, owner, flags, &reply);
}

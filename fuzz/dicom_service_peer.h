// What fuzz_dicom_service_peer does with one input, shared with the test that
// replays its corpus under the ordinary compiler: the first byte chooses the
// job (even: print, odd: storage commitment), the rest is everything a peer
// on 127.0.0.1 sends to the job's association (its accept, responses, event
// reports, release answer) before it closes its sending side. A first byte
// of 3 is a commitment job with a service provider whose listener the peer
// also calls: four bytes (big-endian) give the length of what goes to the
// job's association, and what follows them goes to an association the peer
// opens to the listener (its request, reports, release request); the job's
// association is closed only after that one. The job must end, in the state
// of a finished or a failed job, whatever the peer said.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>

#include "kocore/object.h"
#include "testsupport/loopback_port.h"

#include "Ko/Ko.h"
#include "kodicom/dataset.h"
#include "kodicom/element.h"
#include "kodicom/vr.h"

namespace dicom_fuzz {

// A listening socket of the peer's side, made once.
struct ServicePeerListener {
    int fd = -1;
    int port = 0;

    ServicePeerListener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port = ntohs(address.sin_port);
    }
};

inline ServicePeerListener& ServiceListener()
{
    static ServicePeerListener listener;
    return listener;
}

// Sends the bytes on a connected socket, closes its sending side, then
// reads until the other side closes (or stays silent for 5 s): the other
// side sees the whole input and then its end, never a reset.
inline void SendAndDrain(int fd, const std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0 || ::recv(fd, sink, sizeof sink, 0) <= 0)
            break;
    }
}

// The next connection to the listening socket, waiting at most 5 s; -1 when
// none came.
inline int AcceptWithinFiveSeconds(int listening)
{
    pollfd waiting{listening, POLLIN, 0};
    if (::poll(&waiting, 1, 5000) <= 0)
        return -1;
    return ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
}

// Takes one connection, sends the bytes, closes its sending side and reads
// what comes until the job's side closes.
inline void ServePeerBytes(int listening, const std::uint8_t* data, std::size_t size)
{
    const int fd = AcceptWithinFiveSeconds(listening);
    if (fd < 0)
        return;
    SendAndDrain(fd, data, size);
    ::close(fd);
}

// A free port on 127.0.0.1 for the job's listener, found once, below the
// ephemeral range (why: testsupport/loopback_port.h). Should none be free
// there, one the system hands out still serves a single run.
inline int ReportListenerPort()
{
    static const int port = [] {
        try {
            return qm::test::FreeLoopbackPort();
        } catch (const std::runtime_error&) {
            const ServicePeerListener probe;
            const int found = probe.port;
            ::close(probe.fd);
            return found;
        }
    }();
    return port;
}

// Connects to 127.0.0.1:port, trying for a while (the job listens only
// once its own association stands); -1 when nobody answers or the job has
// ended without listening.
inline int ConnectWhenListening(int port, const std::atomic<bool>& jobEnded)
{
    for (int attempt = 0; attempt < 500 && !jobEnded.load(); ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// The job's association gets its bytes but stays open until the peer's
// association to the listener has carried its own and ended.
inline void ServeTwoAssociations(int listening, const std::uint8_t* own, std::size_t ownSize,
                                 const std::uint8_t* report, std::size_t reportSize, int reportPort,
                                 const std::atomic<bool>* jobEnded)
{
    const int fd = AcceptWithinFiveSeconds(listening);
    if (fd < 0)
        return;
    for (std::size_t done = 0; done < ownSize;) {
        const ssize_t n = ::send(fd, own + done, ownSize - done, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (const int back = ConnectWhenListening(reportPort, *jobEnded); back >= 0) {
        SendAndDrain(back, report, reportSize);
        ::close(back);
    }
    SendAndDrain(fd, nullptr, 0);
    ::close(fd);
}

// Listens where the peer reports and accepts every context left open with
// its first syntax, as the main program's provider does.
class ReportProvider final : public Ko::Object<ReportProvider, Ko::Dicom::Services::IServiceProvider> {
public:
    explicit ReportProvider(int port) : m_port(port) {}
    HRESULT GetCredentials(Ko::ICredentials** out) override
    {
        *out = nullptr;
        return S_OK;
    }
    HRESULT GetEndpoint(Ko::Net::IEndpoint** out) override
    {
        KoString header{};
        KoString* host = nullptr;
        Ko_CreateStringReference("127.0.0.1", 9, &header, &host);
        return Ko_ResolveAddress(host, m_port, out);
    }
    HRESULT AcceptAssociation(Ko::Dicom::IAssociation* incoming) override
    {
        Ko::Dicom::IAssociationData* response = nullptr;
        if (FAILED(incoming->GetResponse(&response)) || !response)
            return 1;
        for (UINT i = 0; i < response->GetPresentationContextCount(); ++i) {
            Ko::Dicom::IPresentationContext* context = nullptr;
            if (FAILED(response->GetPresentationContext(i, &context)) || !context)
                continue;
            if (context->GetResult() == 0)
                context->AcceptTransferSyntax(0);
            context->Release();
        }
        response->SetAccepted();
        response->Release();
        return incoming->Accept();
    }

private:
    int m_port;
};

inline void PutText(Vu::Dicom::Dataset& d, std::uint32_t tag, std::uint16_t vr, const char* text)
{
    ko::dicom::element_value value(ko::dicom::value_type::text);
    value.append_text(text);
    d.Put(Vu::Dicom::Element::CreateWithValue(tag, vr, std::move(value)));
}

inline void PutItems(Vu::Dicom::Dataset& d, std::uint32_t tag, std::initializer_list<Ko::Handle<Vu::Dicom::Dataset>> items)
{
    Ko::Handle<Vu::Dicom::Element> sequence = Vu::Dicom::Element::Create(tag, ko::dicom::vr::SQ);
    for (const auto& item : items)
        sequence->Value().append_item(item);
    d.Put(sequence);
}

// A film session of one film box with two image boxes and an annotation box,
// or a commitment request of one instance.
inline Ko::Handle<Vu::Dicom::Dataset> JobInput(bool print)
{
    Ko::Handle<Vu::Dicom::Dataset> input = Vu::Dicom::Dataset::Create();
    if (!print) {
        PutText(*input.Get(), 0x00081195, ko::dicom::vr::UI, "1.2.826.0.1.3680043.10.1234.3");
        Ko::Handle<Vu::Dicom::Dataset> instance = Vu::Dicom::Dataset::Create();
        PutText(*instance.Get(), 0x00081150, ko::dicom::vr::UI, "1.2.840.10008.5.1.4.1.1.7");
        PutText(*instance.Get(), 0x00081155, ko::dicom::vr::UI, "1.2.826.0.1.3680043.10.1234.3.1");
        PutItems(*input.Get(), 0x00081199, {instance});
        return input;
    }
    PutText(*input.Get(), 0x20000030, ko::dicom::vr::CS, "PAPER");
    Ko::Handle<Vu::Dicom::Dataset> film = Vu::Dicom::Dataset::Create();
    PutText(*film.Get(), 0x20100010, ko::dicom::vr::ST, "STANDARD\\1,2");
    Ko::Handle<Vu::Dicom::Dataset> first = Vu::Dicom::Dataset::Create();
    Ko::Handle<Vu::Dicom::Dataset> second = Vu::Dicom::Dataset::Create();
    PutText(*second.Get(), 0x20200020, ko::dicom::vr::CS, "NORMAL");
    PutItems(*film.Get(), 0x20100510, {first, second});
    Ko::Handle<Vu::Dicom::Dataset> annotation = Vu::Dicom::Dataset::Create();
    PutText(*annotation.Get(), 0x20300020, ko::dicom::vr::LO, "KO");
    PutItems(*film.Get(), 0x20100520, {annotation});
    PutItems(*input.Get(), 0x20000500, {film});
    return input;
}

// A service of `kind` over a new association to 127.0.0.1:`port`.
inline Ko::Handle<Ko::Dicom::Services::IService> LoopbackService(int port, const GUID& kind)
{
    Ko::Net::Endpoint endpoint;
    KoString header{};
    KoString* host = nullptr;
    Ko_CreateStringReference("127.0.0.1", 9, &header, &host);
    if (FAILED(Ko_ResolveAddress(host, port, endpoint.ReleaseAndGetAddressOf())))
        std::abort();
    Ko::Dicom::Association association;
    if (FAILED(Ko_CreateDicomAssociation(endpoint.Get(), nullptr, association.ReleaseAndGetAddressOf())))
        std::abort();
    Ko::Dicom::Services::IService* made = nullptr;
    if (FAILED(Ko_CreateDicomService(association.Get(), &kind, &made)) || !made)
        std::abort();
    Ko::Handle<Ko::Dicom::Services::IService> service(made);
    made->Release();
    return service;
}

// The time limit of each step of a fuzzed job: short, so that an input
// whose peer falls silent costs a tenth of a second, not seconds, and the
// fuzzer gets past its seeds.
inline constexpr double kFuzzStepSeconds = 0.1;

// Runs the service over one input dataset, writing to a new writer
// (`written`), with each named time limit at `seconds` so a silent peer
// ends the job soon. The job must end, and a failed Run must show in the
// state; returns that state.
inline LONG RunServiceJob(Ko::Dicom::Services::IService& service, std::initializer_list<const char*> timeouts,
                          Vu::Dicom::Dataset& input, Ko::Handle<Ko::Dicom::Services::IDataWriter>& written,
                          double seconds = kFuzzStepSeconds)
{
    Ko::IPropertySet* options = nullptr;
    if (FAILED(service.QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(&options))) || !options)
        std::abort();
    for (const char* name : timeouts) {
        Ko::Variant limit;
        Ko_InitVariantFromFloat64(&limit, seconds);
        Ko::PropertySet(options).SetValue(name, limit);
    }
    options->Release();
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    if (FAILED(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf())))
        std::abort();
    Ko::Dicom::Services::IDataWriter* fill = nullptr;
    reader->QueryInterface(Ko::Dicom::Services::IDataWriter::IID, reinterpret_cast<void**>(&fill));
    fill->Write(static_cast<Ko::Dicom::IDataset*>(&input));
    fill->Release();
    if (FAILED(Ko_CreateDicomDataWriter(nullptr, written.ReleaseAndGetAddressOf())))
        std::abort();
    service.SetReader(reader.Get());
    service.SetWriter(written.Get());
    const HRESULT result = service.Run();
    const LONG state = service.GetState();
    if (state != Ko::JobCompleted && state != Ko::JobFailed)
        std::abort();
    if (FAILED(result) && state != Ko::JobFailed)
        std::abort();
    return state;
}

// The titles the peer's association to the listener must carry.
inline void SetReportTitles(Ko::Dicom::Services::IService& service)
{
    Ko::Dicom::IAssociation* association = nullptr;
    if (FAILED(service.QueryInterface(Ko::Dicom::IAssociation::IID, reinterpret_cast<void**>(&association))) ||
        !association)
        std::abort();
    Ko::Dicom::IAssociationData* request = nullptr;
    association->GetRequest(&request);
    KoString calledHeader{}, callingHeader{};
    KoString* called = nullptr;
    KoString* calling = nullptr;
    Ko_CreateStringReference("PEER", 4, &calledHeader, &called);
    Ko_CreateStringReference("KOFUZZ", 6, &callingHeader, &calling);
    request->SetCalledAeTitle(called);
    request->SetCallingAeTitle(calling);
    request->Release();
    association->Release();
}

// The job's end state and the number of results it wrote.
struct ServicePeerOutcome {
    LONG state = -1;
    std::size_t written = 0;
};

// `seconds`: each step's time limit (a replay that must see a report come
// back on a busy machine gives a longer one).
inline ServicePeerOutcome RunServicePeer(const std::uint8_t* data, std::size_t size,
                                         double seconds = kFuzzStepSeconds)
{
    ServicePeerOutcome outcome;
    if (size == 0)
        return outcome;
    const bool print = data[0] % 2 == 0;
    const bool reportsBack = data[0] == 3;
    if (reportsBack && size < 5)
        return outcome;
    ServicePeerListener& listener = ServiceListener();
    std::atomic<bool> jobEnded{false};
    std::thread peer;
    if (reportsBack) {
        const std::size_t declared = (std::size_t(data[1]) << 24) | (std::size_t(data[2]) << 16) |
                                     (std::size_t(data[3]) << 8) | data[4];
        const std::size_t ownSize = std::min(declared, size - 5);
        peer = std::thread(ServeTwoAssociations, listener.fd, data + 5, ownSize, data + 5 + ownSize,
                           size - 5 - ownSize, ReportListenerPort(), &jobEnded);
    } else {
        peer = std::thread(ServePeerBytes, listener.fd, data + 1, size - 1);
    }

    const GUID& kind = print ? Ko::Dicom::Services::IPrint::IID : Ko::Dicom::Services::IStorageCommit::IID;
    const Ko::Handle<Ko::Dicom::Services::IService> service = LoopbackService(listener.port, kind);
    if (reportsBack) {
        SetReportTitles(*service.Get());
        Ko::Dicom::Services::IStorageCommit* commit = nullptr;
        service->QueryInterface(Ko::Dicom::Services::IStorageCommit::IID, reinterpret_cast<void**>(&commit));
        ReportProvider* provider = new ReportProvider(ReportListenerPort());
        commit->SetServiceProvider(provider);
        provider->Release();
        commit->Release();
    }
    const Ko::Handle<Vu::Dicom::Dataset> input = JobInput(print);
    Ko::Handle<Ko::Dicom::Services::IDataWriter> reports;
    outcome.state = RunServiceJob(*service.Get(), {"ConnectTimeout", "AcseTimeout", "DimseTimeout", "ReportTimeout"},
                                  *input.Get(), reports, seconds);
    jobEnded = true;
    peer.join();
    Ko::Dicom::Services::IDataReader* written = nullptr;
    if (SUCCEEDED(reports->QueryInterface(Ko::Dicom::Services::IDataReader::IID, reinterpret_cast<void**>(&written))) &&
        written) {
        Ko::Dicom::IDataset* result = nullptr;
        while (written->Read(&result) == S_OK) {
            ++outcome.written;
            result->Release();
        }
        written->Release();
    }
    return outcome;
}

inline void FeedServicePeer(const std::uint8_t* data, std::size_t size)
{
    RunServicePeer(data, size);
}

}  // namespace dicom_fuzz

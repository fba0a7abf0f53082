// What fuzz_dicom_query_retrieve_peer does with one input, shared with the
// test that replays its corpus under the ordinary compiler: the first byte
// chooses the job (0: a study root query, 1: a modality worklist query, 2: a
// study root C-GET, by its remainder of 3), the rest is everything a peer on
// 127.0.0.1 sends to the job's association (its accept, the responses and,
// for the C-GET, the C-STORE sub-operations, its release answer) before it
// closes its sending side. The job must end, finished or failed, and a
// failed Run must show in the state. Returns how the job ended and how many
// datasets (matches, instances) it wrote.
#pragma once

#include "dicom_service_peer.h"

namespace dicom_fuzz {

inline Ko::Handle<Vu::Dicom::Dataset> QueryRetrieveIdentifier(int kind)
{
    Ko::Handle<Vu::Dicom::Dataset> identifier = Vu::Dicom::Dataset::Create();
    if (kind == 1) {
        PutText(*identifier.Get(), 0x00100010, ko::dicom::vr::PN, "");
        Ko::Handle<Vu::Dicom::Dataset> step = Vu::Dicom::Dataset::Create();
        PutText(*step.Get(), 0x00080060, ko::dicom::vr::CS, "CT");
        PutText(*step.Get(), 0x00400002, ko::dicom::vr::DA, "");
        PutItems(*identifier.Get(), 0x00400100, {step});
        return identifier;
    }
    PutText(*identifier.Get(), 0x00080052, ko::dicom::vr::CS, "STUDY");
    PutText(*identifier.Get(), 0x0020000D, ko::dicom::vr::UI, kind == 2 ? "1.2.826.0.1.3680043.10.1234.7" : "");
    if (kind == 0)
        PutText(*identifier.Get(), 0x00100010, ko::dicom::vr::PN, "");
    return identifier;
}

struct QueryRetrieveOutcome {
    LONG state = 0;
    std::size_t written = 0;
};

inline QueryRetrieveOutcome FeedQueryRetrievePeer(const std::uint8_t* data, std::size_t size)
{
    namespace models = Ko::Dicom::Services::QueryRetrieveModel;
    if (size == 0)
        return {};
    const int kind = data[0] % 3;
    ServicePeerListener& listener = ServiceListener();
    std::thread peer(ServePeerBytes, listener.fd, data + 1, size - 1);

    const GUID& iid = kind == 2 ? Ko::Dicom::Services::IRetrieve::IID : Ko::Dicom::Services::IQuery::IID;
    const Ko::Handle<Ko::Dicom::Services::IService> service = LoopbackService(listener.port, iid);
    if (kind == 2) {
        Ko::Dicom::Services::IRetrieve* retrieve = nullptr;
        if (FAILED(service->QueryInterface(Ko::Dicom::Services::IRetrieve::IID, reinterpret_cast<void**>(&retrieve))))
            std::abort();
        retrieve->SetModels(models::StudyRootGet);
        retrieve->Release();
    } else {
        Ko::Dicom::Services::IQuery* query = nullptr;
        if (FAILED(service->QueryInterface(Ko::Dicom::Services::IQuery::IID, reinterpret_cast<void**>(&query))))
            std::abort();
        query->SetModels(kind == 1 ? models::ModalityWorklistFind : models::StudyRootFind);
        query->Release();
    }
    const Ko::Handle<Vu::Dicom::Dataset> identifier = QueryRetrieveIdentifier(kind);
    Ko::Handle<Ko::Dicom::Services::IDataWriter> written;
    const LONG state =
        RunServiceJob(*service.Get(), {"ConnectTimeout", "AcseTimeout", "DimseTimeout"}, *identifier.Get(), written);
    peer.join();
    QueryRetrieveOutcome outcome{state, 0};
    Ko::Dicom::Services::IDataReader* back = nullptr;
    if (FAILED(written->QueryInterface(Ko::Dicom::Services::IDataReader::IID, reinterpret_cast<void**>(&back))) || !back)
        std::abort();
    back->Reset();
    Ko::Dicom::IDataset* next = nullptr;
    while (back->Read(&next) == S_OK && next) {
        // Never an empty dataset: a response or an instance without data is
        // not written.
        if (next->GetCount() == 0)
            std::abort();
        next->Release();
        next = nullptr;
        ++outcome.written;
    }
    back->Release();
    return outcome;
}

}  // namespace dicom_fuzz

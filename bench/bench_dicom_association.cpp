// 1,000 C-ECHO round trips on one association against DCMTK's storescp on
// 127.0.0.1, ours (Ko_CreateDicomAssociation, Request, Send, Receive,
// Release) against DCMTK's own requester library in the same process
// (ASC_requestAssociation, DIMSE_echoUser, ASC_releaseAssociation), both
// against the same storescp, both blocking. Prints each side's time, the
// ratio (ours / DCMTK; below 1 means ours is faster) and peak memory; the
// time of `echoscu --repeat N` (a process start included) is printed as a
// labelled extra. Both DCMTK sides run with TCP_NODELAY=1, as ours do.
//   bench_dicom_association [round trips (default 1000)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

#include "Ko/Ko.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "kodicom/dataset.h"
#include "kodicom/element.h"
#include "kodicom/vr.h"
#include "testsupport/peer_process.h"

namespace {

constexpr const char* kVerification = "1.2.840.10008.1.1";
constexpr const char* kImplicit = "1.2.840.10008.1.2";

KoString* Text(const char* text, KoString& header)
{
    KoString* out = nullptr;
    Ko_CreateStringReference(text, static_cast<UINT>(std::char_traits<char>::length(text)), &header, &out);
    return out;
}

Ko::Handle<Vu::Dicom::Dataset> Echo()
{
    Ko::Handle<Vu::Dicom::Dataset> echo = Vu::Dicom::Dataset::Create();
    ko::dicom::element_value uid(ko::dicom::value_type::text);
    uid.append_text(kVerification);
    echo->Put(Vu::Dicom::Element::CreateWithValue(0x00000002, ko::dicom::vr::UI, std::move(uid)));
    for (auto [tag, number] : {std::pair<std::uint32_t, std::uint16_t>{0x00000100, 0x0030}, {0x00000800, 0x0101}}) {
        Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(tag, ko::dicom::vr::US);
        element->Value().append_numbers(std::span<const std::uint16_t>(&number, 1));
        echo->Put(std::move(element));
    }
    return echo;
}

bool Ours(int port, int count)
{
    KoString h1{}, h2{}, h3{}, h4{}, h5{};
    Ko::Net::Endpoint endpoint;
    if (FAILED(Ko_ResolveAddress(Text("127.0.0.1", h1), port, endpoint.ReleaseAndGetAddressOf())))
        return false;
    Ko::Dicom::Association association;
    Ko_CreateDicomAssociation(endpoint.Get(), nullptr, association.ReleaseAndGetAddressOf());
    Ko::Dicom::AssociationData request;
    association->GetRequest(request.ReleaseAndGetAddressOf());
    request->SetCalledAeTitle(Text("SCP", h2));
    request->SetCallingAeTitle(Text("KOTEST", h3));
    request->SetMaximumLength(16384);
    Ko::Dicom::PresentationContext context;
    request->AddPresentationContext(Text(kVerification, h4), context.ReleaseAndGetAddressOf());
    context->AddTransferSyntax(Text(kImplicit, h5));
    if (association->Request() != S_OK)
        return false;
    for (int i = 0; i < count; ++i) {
        Ko::Handle<Vu::Dicom::Dataset> echo = Echo();
        Ko::Dicom::Dataset answer;
        if (association->Send(static_cast<Ko::Dicom::IDataset*>(echo.Get())) != S_OK ||
            association->Receive(answer.ReleaseAndGetAddressOf()) != S_OK)
            return false;
    }
    return association->ReleaseAssociation() == S_OK;
}

bool Theirs(int port, int count)
{
    T_ASC_Network* network = nullptr;
    if (ASC_initializeNetwork(NET_REQUESTOR, 0, 30, &network).bad())
        return false;
    T_ASC_Parameters* parameters = nullptr;
    ASC_createAssociationParameters(&parameters, 16384);
    ASC_setAPTitles(parameters, "KOTEST", "SCP", nullptr);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    ASC_setPresentationAddresses(parameters, "localhost", address.c_str());
    const char* syntaxes[] = {UID_LittleEndianImplicitTransferSyntax};
    ASC_addPresentationContext(parameters, 1, UID_VerificationSOPClass, syntaxes, 1);
    T_ASC_Association* association = nullptr;
    bool ok = ASC_requestAssociation(network, parameters, &association).good();
    for (int i = 0; ok && i < count; ++i) {
        DIC_US status = 0;
        DcmDataset* detail = nullptr;
        ok = DIMSE_echoUser(association, static_cast<DIC_US>(i + 1), DIMSE_BLOCKING, 0, &status, &detail).good();
        delete detail;
    }
    if (ok)
        ok = ASC_releaseAssociation(association).good();
    ASC_destroyAssociation(&association);
    ASC_dropNetwork(&network);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    // DCMTK leaves Nagle's algorithm on unless told otherwise, which puts a
    // delayed acknowledgement into every round trip; our sockets turn it off.
    // storescp and DCMTK's requester here get the same.
    setenv("TCP_NODELAY", "1", 1);
    const int port = qm::test::FreeLoopbackPort();
    qm::test::PeerProcess storescp({"storescp", "-aet", "SCP", std::to_string(port)});
    if (!storescp.WaitForPort(port)) {
        std::fprintf(stderr, "storescp did not start\n");
        return 1;
    }
    bool ok = true;
    const double ours = BestMs([] {}, [&] { ok = Ours(port, count) && ok; });
    const double theirs = BestMs([] {}, [&] { ok = Theirs(port, count) && ok; });
    if (!ok) {
        std::fprintf(stderr, "an echo run failed\n");
        return 1;
    }
    std::printf("%d C-ECHO round trips on one association: ours %.1f ms, DCMTK library %.1f ms, ratio %.2f\n", count,
                ours, theirs, ours / theirs);
    const auto start = std::chrono::steady_clock::now();
    const auto run = qm::test::RunCommand({"echoscu", "--repeat", std::to_string(count), "-aec", "SCP", "127.0.0.1",
                                           std::to_string(port)},
                                          {}, std::chrono::seconds(120));
    const double tool = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("extra: echoscu --repeat %d (process start included): %.1f ms (exit %d)\n", count, tool, run.exitCode);
    PrintPeakMemory();
    return 0;
}

// Store, storage commitment and print against a python3 peer that answers
// wrongly (tests/peers/malformed_peer.py): a response to another command, a
// response without a status, and a pending response followed by silence,
// which the DIMSE or report time-out cuts. Each job ends failed, and soon.
#include <gtest/gtest.h>

#include <chrono>

#include "kodicom/vr.h"
#include "service_test_support.h"

namespace service_malformed_tests {

using namespace service_test;
using Vu::Dicom::Dataset;

// Built from the source folder, so the script is found whatever directory the tests are started
// in.
const std::string kPeer = std::string(QM_SOURCE_DIR) + "/kolib/dicom_services/tests/peers/malformed_peer.py";

// Every value is written as a UID except tag 2010,0010, which is short text. Another tag that is
// not a UID needs its own case here.
Ko::Handle<Dataset> WithText(std::initializer_list<std::pair<std::uint32_t, const char*>> values)
{
    Ko::Handle<Dataset> d = Dataset::Create();
    for (const auto& [tag, text] : values)
        assoc_test::PutText(*d.Get(), tag, tag == 0x20100010 ? ko::dicom::vr::ST : ko::dicom::vr::UI, text);
    return d;
}

// Puts the items into one sequence element. Used level upon level, it builds the nested inputs
// below.
void PutItems(Dataset& d, std::uint32_t tag, const std::vector<Ko::Handle<Dataset>>& items)
{
    Ko::Handle<Vu::Dicom::Element> sequence = Vu::Dicom::Element::Create(tag, ko::dicom::vr::SQ);
    for (const auto& i : items)
        sequence->Value().append_item(i);
    d.Put(sequence);
}

// Two inputs of the service's kind.
std::vector<Ko::Handle<Dataset>> Inputs(const GUID& kind)
{
    std::vector<Ko::Handle<Dataset>> inputs;
    for (const char* n : {"1", "2"}) {
        // The two store inputs differ in their instance UID, ending in 7.1 and 7.2, as two
        // separate objects would.
        if (Ko::SameId(kind, Ko::Dicom::Services::IStore::IID)) {
            inputs.push_back(WithText({{0x00080016, "1.2.840.10008.5.1.4.1.1.7"},
                                       {0x00080018, n[0] == '1' ? "1.2.826.0.1.3680043.10.1234.7.1"
                                                                : "1.2.826.0.1.3680043.10.1234.7.2"}}));
        } else if (Ko::SameId(kind, Ko::Dicom::Services::IStorageCommit::IID)) {
            // Both commitment inputs are alike: one transaction UID and a sequence naming a single
            // stored instance.
            Ko::Handle<Dataset> request = WithText({{0x00081195, "1.2.826.0.1.3680043.10.1234.8.1"}});
            PutItems(*request.Get(), 0x00081199,
                     {WithText({{0x00081150, "1.2.840.10008.5.1.4.1.1.7"},
                                {0x00081155, "1.2.826.0.1.3680043.10.1234.7.1"}})});
            inputs.push_back(request);
        } else {
            // A print input is nested three deep, from the inside out: an image box at position 1,
            // a film with a one by one layout, and the session around them.
            Ko::Handle<Dataset> image = Dataset::Create();
            assoc_test::PutUs(*image.Get(), 0x20200010, 1);
            Ko::Handle<Dataset> film = WithText({{0x20100010, "STANDARD\\1,1"}});
            PutItems(*film.Get(), 0x20100510, {image});
            Ko::Handle<Dataset> session = Dataset::Create();
            PutItems(*session.Get(), 0x20000500, {film});
            inputs.push_back(session);
        }
    }
    return inputs;
}

struct Case {
    const char* name;
    GUID kind;
    const char* mode;
    int after;  // requests answered properly first
};

// GoogleTest finds this by argument-dependent lookup and shows the name in its messages; without
// it the parameter would appear as raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class MalformedPeer : public ::testing::TestWithParam<Case> {};

TEST_P(MalformedPeer, EndsTheJobFailedAndSoon)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    const Case& c = GetParam();
    qm::test::PeerProcess peer({"python3", kPeer, c.mode, std::to_string(c.after)});
    // The peer picks its own port and prints it once it listens. Waiting for that line gives the
    // port and also ensures that the connection is not attempted too early.
    const std::optional<std::string> listening = peer.Expect("listening (\\d+)");
    ASSERT_TRUE(listening) << peer.Output();

    Ko::Dicom::Association association = assoc_test::NewAssociation(std::stoi(*listening));
    SetTitles(association.Get(), "MALFORMED");
    Ko::Handle<Ko::Dicom::Services::IService> service = NewService(association.Get(), c.kind);
    ASSERT_TRUE(service.Get());
    Ko::Handle<Ko::IPropertySet> options = assoc_test::As<Ko::IPropertySet>(service.Get());
    // Two seconds for both waits, so the "pending" rows are cut off well inside the 15 seconds
    // allowed below. Setting both saves a distinction between the services.
    for (const char* name : {"DimseTimeout", "ReportTimeout"}) {
        Ko::Variant seconds;
        Ko_InitVariantFromUInt32(&seconds, 2);
        Ko::PropertySet(options.Get()).SetValue(name, seconds);
    }
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
    // The reader takes its inputs through its IDataWriter side. All are queued before Run, so the
    // job does not wait for data and the time measured is that of the exchange.
    for (const auto& input : Inputs(c.kind))
        assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get())->Write(static_cast<Ko::Dicom::IDataset*>(input.Get()));
    service->SetReader(reader.Get());

    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(FAILED(service->Run()));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    EXPECT_EQ(service->GetState(), Ko::JobFailed) << peer.Output();
    // The peer saw the requests it was meant to spoil.
    EXPECT_TRUE(peer.Expect("ended")) << peer.Output();
    std::size_t requests = 0;
    // Counts the "request " lines. Searching on from at + 1 steps past the match just found.
    for (std::size_t at = peer.Output().find("request "); at != std::string::npos;
         at = peer.Output().find("request ", at + 1))
        ++requests;
    // Strictly more than the number answered properly: with after at 1 there must be at least 2
    // requests, or the job failed before the spoiled answer was ever given.
    EXPECT_GT(requests, static_cast<std::size_t>(c.after)) << peer.Output();
}

const GUID kStore = Ko::Dicom::Services::IStore::IID;
const GUID kCommit = Ko::Dicom::Services::IStorageCommit::IID;
const GUID kPrint = Ko::Dicom::Services::IPrint::IID;

// The "PrintSession" rows let the first request succeed, so the bad answer meets a print job
// already under way. The names become part of the test names, so they must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Services, MalformedPeer,
    ::testing::Values(Case{"StoreWrongCommand", kStore, "wrong-command", 0}, Case{"StoreNoStatus", kStore, "no-status", 0},
                      Case{"StorePending", kStore, "pending", 0},
                      Case{"CommitWrongCommand", kCommit, "wrong-command", 0},
                      Case{"CommitNoStatus", kCommit, "no-status", 0}, Case{"CommitPending", kCommit, "pending", 0},
                      Case{"PrintWrongCommand", kPrint, "wrong-command", 0},
                      Case{"PrintNoStatus", kPrint, "no-status", 0}, Case{"PrintPending", kPrint, "pending", 0},
                      Case{"PrintSessionWrongCommand", kPrint, "wrong-command", 1},
                      Case{"PrintSessionNoStatus", kPrint, "no-status", 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace service_malformed_tests

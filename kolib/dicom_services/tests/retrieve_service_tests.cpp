// The retrieve service against dcmqrscp: C-GET gives getscu's instances and
// C-MOVE through our listener gives movescu's; an unknown destination is
// reported; while a C-MOVE runs the listener refuses storescu calling
// another AE title, a stranger's storescu calling ours, and echoscu, and takes
// only the instances the move asked for from a stranger calling as the server;
// an instance the writer cannot take is answered as refused. The request builder's model and level rules.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "move_listener.h"
#include "query_retrieve_peers.h"
#include "testsupport/gated_relay.h"
#include "retrieve_service.h"
#include "association_data.h"
#include "presentation_context.h"
#include "service_exchange.h"
#include "service_models.h"

namespace retrieve_service_tests {

namespace fs = std::filesystem;
using namespace qr_test;
using Ko::Dicom::Services::QueryRetrieveModel::StudyRootGet;
using Ko::Dicom::Services::QueryRetrieveModel::StudyRootMove;
namespace vr = ko::dicom::vr;

using assoc_test::Provider;

class Events final : public Ko::Object<Events, Ko::Dicom::Services::IRetrieveEvents> {
public:
    void OnRetrieved(Ko::Dicom::Services::IRetrieve*, Ko::Dicom::IDataset* message) override
    {
        std::lock_guard<std::mutex> guard(lock);
        retrieved.push_back(assoc_test::Us(message, 0x00000100));
        if (assoc_test::Us(message, 0x00000850) >= 0)
            finalCount = assoc_test::Us(message, 0x00000850);
    }
    void OnRetrieveError(Ko::Dicom::Services::IRetrieve*, Ko::Dicom::IDataset* message, Ko::IError* error) override
    {
        std::lock_guard<std::mutex> guard(lock);
        errors.push_back({message ? assoc_test::Us(message, 0x00000900) : -1,
                          error ? std::pair{error->GetCategory(), error->GetCode()} : std::pair{0u, S_OK}});
        if (message && assoc_test::Us(message, 0x00001022) >= 0)
            failedSubOperations = assoc_test::Us(message, 0x00001022);
    }
    std::mutex lock;
    std::vector<int> retrieved;  // command fields: 1 per instance, then the final response's
    int finalCount = -1;
    int failedSubOperations = -1;
    std::vector<std::pair<int, std::pair<UINT, HRESULT>>> errors;  // status (-1 none) and error
};

// A collection writer that can hold its first write until told, fail every
// write, and ask to go on after errors.
class TestWriter final : public Ko::Object<TestWriter, Ko::Dicom::Services::IDataWriter> {
public:
    TestWriter(bool failing, bool continueAfterError) : m_failing(failing)
    {
        Ko_CreateDicomDataWriter(nullptr, inner.ReleaseAndGetAddressOf());
        if (continueAfterError) {
            Ko::Variant on;
            Ko_InitVariantFromBool(&on, TRUE);
            m_properties.SetValue("ContinueAfterError", on);
        }
    }
    HRESULT Write(Ko::Dicom::IDataset* dataset) override
    {
        if (holdFirst && !m_held.exchange(true)) {
            firstArrived.set_value();
            release.wait_for(std::chrono::seconds(60));
        }
        if (m_failing)
            return Vu::SetError(E_ACCESSDENIED);
        return inner->Write(dataset);
    }
    HRESULT Close() override { return inner->Close(); }
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (Ko::SameId(iid, Ko::IPropertySet::IID) && m_properties.Get())
            return m_properties.Get()->QueryInterface(iid, out);
        return QueryObject(iid, out, true);
    }

    Ko::Handle<Ko::Dicom::Services::IDataWriter> inner;
    bool holdFirst = false;
    std::promise<void> firstArrived;
    std::shared_future<void> release;

private:
    bool m_failing;
    std::atomic<bool> m_held{false};
    Ko::PropertySet m_properties;
};

struct RetrieveRun {
    HRESULT result = E_FAIL;
    LONG state = 0;
    Ko::Handle<Events> events;
};

Ko::Handle<Ko::Dicom::Services::IRetrieve> NewRetrieve(IUnknown* over, std::uint64_t models, Provider* provider,
                                                       const std::vector<std::vector<Key>>& identifiers,
                                                       Ko::Dicom::Services::IDataWriter* writer, Ko::Handle<Events>& events)
{
    Ko::Handle<Ko::Dicom::Services::IService> service = NewService(over, Ko::Dicom::Services::IRetrieve::IID);
    Ko::Handle<Ko::Dicom::Services::IRetrieve> retrieve = assoc_test::As<Ko::Dicom::Services::IRetrieve>(service.Get());
    retrieve->SetModels(models);
    retrieve->SetServiceProvider(provider);
    std::vector<Ko::Handle<Vu::Dicom::Dataset>> sets;
    for (const auto& keys : identifiers)
        sets.push_back(Identifier(keys));
    retrieve->SetReader(ReaderOf(sets).Get());
    retrieve->SetWriter(writer);
    events = Adopted(new Events());
    assoc_test::As<Ko::IEventSource>(retrieve.Get())
        ->Advise(static_cast<Ko::Dicom::Services::IRetrieveEvents*>(events.Get()));
    return retrieve;
}

std::set<std::string> WrittenInstances(Ko::Dicom::Services::IDataWriter* writer)
{
    std::set<std::string> uids;
    for (const auto& dataset : Written(writer)) {
        EXPECT_TRUE(dataset->FindElement(0x7FE00010)) << "an instance without its pixels";
        EXPECT_FALSE(dataset->FindElement(0x00000100)) << "command elements written";
        uids.insert(Text(*dataset.Get(), 0x00080018));
    }
    return uids;
}

std::vector<Key> StudyKeys(int study)
{
    return {{0x00080052, vr::CS, "STUDY"}, {0x0020000D, vr::UI, StudyUid(study)}};
}

// Sequences without items, at the top level and inside an item.
constexpr const char* kEmptySequences =
    "(0008,1111) SQ (Sequence with undefined length)\n(fffe,e0dd) na (SequenceDelimitationItem)\n"
    "(0040,0275) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n"
    "(0040,0008) SQ (Sequence with undefined length)\n(fffe,e0dd) na (SequenceDelimitationItem)\n"
    "(0040,0009) SH [SPS1]\n(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n"
    "(0040,0555) SQ (Sequence with undefined length)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";

class RetrieveArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!HaveDcmtk())
            return;
        s_sources = new qm::test::TempFolder("qm-retrieve-src");
        std::vector<fs::path> files;
        for (int n = 1; n <= 3; ++n)
            files.push_back(MakeImage(s_sources->path(), "Ames^Ann", 1, n < 3 ? 1 : 2, n));
        files.push_back(MakeImage(s_sources->path(), "Bolt^Ben", 2, 1, 4));
        files.push_back(MakeImage(s_sources->path(), "Cole^Cy", 3, 1, 5, 2, kEmptySequences));
        s_files = new std::vector<fs::path>(files);
        s_ourPort = qm::test::FreeLoopbackPort();
        s_movescuPort = qm::test::FreeLoopbackPort();
        s_secondPort = qm::test::FreeLoopbackPort();
        s_archive = new Archive(files, {{"KOMOVE", s_ourPort}, {"KOWATCH", s_secondPort}, {"MOVESCU", s_movescuPort}});
    }
    static void TearDownTestSuite()
    {
        delete s_archive;
        delete s_sources;
        delete s_files;
        s_archive = nullptr;
        s_sources = nullptr;
        s_files = nullptr;
    }
    void SetUp() override
    {
        QM_REQUIRE_PEER(HaveDcmtk(), "DCMTK's dcmqrscp, storescu, getscu, movescu, echoscu and dump2dcm");
        ASSERT_TRUE(s_archive && s_archive->Running());
    }

    static std::set<std::string> DcmtkInstances(const std::vector<std::string>& tool, int study)
    {
        qm::test::TempFolder out{"qm-dcmtk-retrieve"};
        std::vector<std::string> argv = tool;
        for (const char* a : {"-S", "-aec", "QRSCP", "-od"})
            argv.push_back(a);
        argv.push_back(out.path().string());
        for (const std::string& a : KeyArguments(StudyKeys(study)))
            argv.push_back(a);
        argv.push_back("127.0.0.1");
        argv.push_back(std::to_string(s_archive->Port()));
        const auto ran = qm::test::RunCommand(argv, {}, std::chrono::seconds(60));
        EXPECT_EQ(ran.exitCode, 0) << ran.output;
        return InstancesIn(out.path());
    }

    static inline qm::test::TempFolder* s_sources = nullptr;
    static inline std::vector<fs::path>* s_files = nullptr;
    static inline Archive* s_archive = nullptr;
    static inline int s_ourPort = 0;
    static inline int s_movescuPort = 0;
    static inline int s_secondPort = 0;
};

TEST_F(RetrieveArchive, GetGivesGetscusInstances)
{
    for (int study : {1, 2}) {
        SCOPED_TRACE(study);
        Ko::Dicom::Association association = AssociationTo(s_archive->Port());
        Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
        ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, writer.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Events> events;
        auto retrieve = NewRetrieve(association.Get(), StudyRootGet, nullptr, {StudyKeys(study)}, writer.Get(), events);
        EXPECT_EQ(retrieve->Run(), S_OK) << assoc_test::RecordedMessage() << s_archive->Output();
        EXPECT_EQ(retrieve->GetState(), Ko::JobCompleted);
        const std::set<std::string> ours = WrittenInstances(writer.Get());
        EXPECT_EQ(ours.size(), study == 1 ? 3u : 1u);
        EXPECT_EQ(ours, DcmtkInstances({"getscu"}, study));
        std::vector<int> expected(ours.size(), 0x0001);
        expected.push_back(0x8010);
        EXPECT_EQ(events->retrieved, expected);
        EXPECT_EQ(events->finalCount, static_cast<int>(ours.size()));
        EXPECT_TRUE(events->errors.empty());
    }
}

// Sequences without items that the archive sends arrive as present
// elements with no items, as the file read from disk has them.
TEST_F(RetrieveArchive, EmptySequencesArriveAsTheyWereStored)
{
    Ko::Dicom::Association association = AssociationTo(s_archive->Port());
    Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
    ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, writer.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Events> events;
    auto retrieve = NewRetrieve(association.Get(), StudyRootGet, nullptr, {StudyKeys(3)}, writer.Get(), events);
    EXPECT_EQ(retrieve->Run(), S_OK) << assoc_test::RecordedMessage() << s_archive->Output();
    const auto written = Written(writer.Get());
    ASSERT_EQ(written.size(), 1u);
    const Vu::Dicom::Dataset& received = *written[0].Get();
    for (const std::uint32_t tag : {0x00081111u, 0x00400555u}) {
        const Vu::Dicom::Element* empty = received.FindElement(tag);
        ASSERT_TRUE(empty) << std::hex << tag;
        EXPECT_EQ(empty->Value().type(), ko::dicom::value_type::items);
        EXPECT_EQ(empty->Value().count(), 0u);
    }
    const Vu::Dicom::Element* request = received.FindElement(0x00400275);
    ASSERT_TRUE(request && request->Value().count() == 1u);
    const auto& item = request->Value().span<ko::dicom::item_slot>()[0];
    const Vu::Dicom::Element* nested = item->FindElement(0x00400008);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->Value().count(), 0u);
    EXPECT_EQ(Text(*item.Get(), 0x00400009), "SPS1");
    // Everything else as the file read from disk, the meta group aside.
    const auto withoutMeta = [](const Vu::Dicom::Dataset& dataset) {
        Ko::Handle<Vu::Dicom::Dataset> copy = Vu::Dicom::Dataset::Copy(dataset);
        while (!copy->GetGroup(0x0002).empty())
            copy->Take(copy->GetGroup(0x0002).front()->Tag());
        return copy;
    };
    const auto file = ReadFile((*s_files)[4]);
    EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*withoutMeta(*file.Get()).Get(), *withoutMeta(received).Get()));
}

// A writer that cannot take an instance: the peer is answered with a
// refusal, never with success, and the job goes on only when asked to.
TEST_F(RetrieveArchive, AnInstanceNotWrittenIsAnsweredAsRefused)
{
    struct Case {
        bool continueAfterError;
        LONG state;
    };
    for (const Case c : {Case{true, Ko::JobCompleted}, Case{false, Ko::JobFailed}}) {
        SCOPED_TRACE(c.continueAfterError);
        Ko::Dicom::Association association = AssociationTo(s_archive->Port());
        Ko::Handle<TestWriter> writer = Adopted(new TestWriter(true, c.continueAfterError));
        Ko::Handle<Events> events;
        auto retrieve = NewRetrieve(association.Get(), StudyRootGet, nullptr, {StudyKeys(1)}, writer.Get(), events);
        retrieve->Run();
        EXPECT_EQ(retrieve->GetState(), c.state);
        EXPECT_TRUE(Written(writer->inner.Get()).empty());
        if (c.continueAfterError) {
            // dcmqrscp counts every refused sub-operation as failed.
            EXPECT_EQ(events->failedSubOperations, 3);
            EXPECT_EQ(events->errors.size(), 4u);  // three instances and the final warning... or failure
        } else {
            ASSERT_EQ(events->errors.size(), 1u);
        }
    }
}

TEST_F(RetrieveArchive, MoveThroughOurListenerGivesMovescusInstances)
{
    Ko::Handle<Provider> provider = Adopted(new Provider(s_ourPort));
    Ko::Dicom::Association association = AssociationTo(s_archive->Port(), "QRSCP", "KOMOVE");
    Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
    ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, writer.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Events> events;
    std::vector<Key> nowhere = StudyKeys(2);
    nowhere.push_back({0x00000600, vr::AE, "NOWHERE"});
    auto retrieve = NewRetrieve(association.Get(), StudyRootMove, provider.Get(), {StudyKeys(1), nowhere, StudyKeys(2)},
                                writer.Get(), events);
    EXPECT_EQ(retrieve->Run(), S_OK) << assoc_test::RecordedMessage() << s_archive->Output();
    EXPECT_EQ(retrieve->GetState(), Ko::JobCompleted);
    const std::set<std::string> ours = WrittenInstances(writer.Get());
    std::set<std::string> theirs = DcmtkInstances({"movescu", "-aet", "MOVESCU", "-aem", "MOVESCU", "--port",
                                                   std::to_string(s_movescuPort)},
                                                  1);
    const std::set<std::string> second = DcmtkInstances({"movescu", "-aet", "MOVESCU", "-aem", "MOVESCU", "--port",
                                                         std::to_string(s_movescuPort)},
                                                        2);
    theirs.insert(second.begin(), second.end());
    EXPECT_EQ(ours.size(), 4u);
    EXPECT_EQ(ours, theirs);
    // The unknown destination fails its own request only.
    ASSERT_EQ(events->errors.size(), 1u) << s_archive->Output();
    EXPECT_EQ(Vu::Dicom::Services::ClassifyStatus(static_cast<std::uint16_t>(events->errors[0].first)),
              Vu::Dicom::Services::StatusClass::Failure);
    EXPECT_EQ(events->errors[0].second.second, Ko::Dicom::Services::ServiceErrorStatus);
    EXPECT_EQ(provider->accepted.load(), 2);
}

TEST_F(RetrieveArchive, DuringAMoveOurListenerRefusesOthers)
{
    Ko::Handle<Provider> provider = Adopted(new Provider(s_secondPort));
    Ko::Dicom::Association association = AssociationTo(s_archive->Port(), "QRSCP", "KOWATCH");
    Ko::Handle<TestWriter> writer = Adopted(new TestWriter(false, false));
    std::promise<void> release;
    writer->holdFirst = true;
    writer->release = release.get_future().share();
    std::future<void> firstArrived = writer->firstArrived.get_future();
    Ko::Handle<Events> events;
    auto retrieve = NewRetrieve(association.Get(), StudyRootMove, provider.Get(), {StudyKeys(1), StudyKeys(2)},
                                writer.Get(), events);
    auto run = std::async(std::launch::async, [&] { return retrieve->Run(); });
    if (firstArrived.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        release.set_value();
        FAIL() << "no instance arrived: " << std::hex << run.get();
    }
    // The C-MOVE is running and its first instance is not yet answered.
    const auto wrongTitle = qm::test::RunCommand(
        {"storescu", "-aec", "SOMEONE", "127.0.0.1", std::to_string(s_secondPort), (*s_files)[0].string()}, {},
        std::chrono::seconds(30));
    const auto echo = qm::test::RunCommand({"echoscu", "-aec", "KOWATCH", "127.0.0.1", std::to_string(s_secondPort)}, {},
                                           std::chrono::seconds(30));
    // A stranger that knows our title and port, calling as itself or as
    // someone, is not the move source: its image must not pass for one the
    // retrieve asked for.
    qm::test::TempFolder strangers{"qm-retrieve-stranger"};
    const fs::path strangerImage = MakeImage(strangers.path(), "Stranger^Sam", 9, 1, 99);
    std::vector<qm::test::CommandResult> strangerStores;
    for (const char* calling : {"STRANGER", "MOVESCU"})
        strangerStores.push_back(qm::test::RunCommand({"storescu", "-aet", calling, "-aec", "KOWATCH", "127.0.0.1",
                                                        std::to_string(s_secondPort), strangerImage.string()},
                                                       {}, std::chrono::seconds(30)));
    release.set_value();
    EXPECT_EQ(run.get(), S_OK);
    EXPECT_NE(wrongTitle.exitCode, 0);
    EXPECT_NE(wrongTitle.output.find("Rejected"), std::string::npos) << wrongTitle.output;
    EXPECT_NE(echo.exitCode, 0);
    EXPECT_NE(echo.output.find("Rejected"), std::string::npos) << echo.output;
    for (const auto& stored : strangerStores) {
        EXPECT_NE(stored.exitCode, 0) << stored.output;
        EXPECT_NE(stored.output.find("Rejected"), std::string::npos) << stored.output;
    }
    EXPECT_EQ(retrieve->GetState(), Ko::JobCompleted);
    // The refusals did not end the receiver: the second C-MOVE's association
    // was accepted too, and what was written is exactly the archive's.
    const std::set<std::string> written = WrittenInstances(writer->inner.Get());
    EXPECT_EQ(written.size(), 4u);
    EXPECT_EQ(written.count("1.2.826.0.1.3680043.10.1234.91.9.1.99"), 0u);
    std::set<std::string> archived;
    for (const fs::path& file : *s_files)
        archived.insert(Text(*ReadFile(file).Get(), 0x00080018));
    for (const std::string& uid : written)
        EXPECT_EQ(archived.count(uid), 1u) << uid;
    // Every refusal is reported; only the archive reached the provider.
    int refusals = 0;
    for (const auto& e : events->errors)
        refusals += e.second == std::pair<UINT, HRESULT>{Ko::ErrorCategoryDicom, 18};
    EXPECT_EQ(refusals, 4);
    EXPECT_EQ(provider->accepted.load(), 2);
}

// Calling as the server from the server's address passes the screening, so
// while the move runs only the instances it asked for are taken: the
// archive's own sub-operations are held at a relay while a stranger sends,
// as the server, an image of no study asked for and one of another study.
TEST_F(RetrieveArchive, DuringAMoveOnlyTheRequestedInstancesAreTaken)
{
    const int heldPort = qm::test::FreeLoopbackPort();
    qm::test::GatedRelay relay(heldPort);
    ASSERT_NE(relay.Port(), 0);
    Archive archive(*s_files, {{"KOHELD", relay.Port()}});
    ASSERT_TRUE(archive.Running());
    Ko::Handle<Provider> provider = Adopted(new Provider(heldPort));
    Ko::Dicom::Association association = AssociationTo(archive.Port(), "QRSCP", "KOHELD");
    Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
    ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, writer.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Events> events;
    auto retrieve = NewRetrieve(association.Get(), StudyRootMove, provider.Get(), {StudyKeys(1)}, writer.Get(), events);
    auto run = std::async(std::launch::async, [&] { return retrieve->Run(); });
    const bool moving = relay.WaitForCaller(std::chrono::seconds(30));
    qm::test::TempFolder strangers{"qm-retrieve-stranger"};
    const fs::path strangerImage = MakeImage(strangers.path(), "Stranger^Sam", 9, 1, 99);
    const auto stranger =
        moving ? qm::test::RunCommand({"storescu", "-v", "--no-halt", "-aet", "QRSCP", "-aec", "KOHELD", "127.0.0.1",
                                       std::to_string(heldPort), strangerImage.string(), (*s_files)[3].string()},
                                      {}, std::chrono::seconds(30))
               : qm::test::CommandResult{};
    relay.Open();
    ASSERT_TRUE(moving) << archive.Output();
    EXPECT_EQ(run.get(), S_OK) << assoc_test::RecordedMessage();
    EXPECT_EQ(retrieve->GetState(), Ko::JobCompleted);
    EXPECT_EQ(WrittenInstances(writer.Get()), DcmtkInstances({"getscu"}, 1));
    EXPECT_EQ(events->finalCount, 3);
    // Both were answered as refused and reported with the status they got.
    EXPECT_NE(stranger.output.find("0x124"), std::string::npos) << stranger.output;
    EXPECT_EQ(stranger.output.find("Store Response (Success)"), std::string::npos) << stranger.output;
    int refused = 0;
    for (const auto& e : events->errors)
        refused += e.second == std::pair<UINT, HRESULT>{Ko::ErrorCategoryDimse, 0x0124};
    EXPECT_EQ(refused, 2);
    // The stranger and the archive each had their association.
    EXPECT_EQ(provider->accepted.load(), 2);
}

// Whether a TCP connection to host:port is accepted at the system.
bool Connects(const char* host, int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host, &address.sin_addr);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

// A provider that names every IPv4 address (as the program's does) gets a
// listener on the address the server reaches us at only: during the move the
// port is open on 127.0.0.1, where the archive was called, and closed on
// 127.0.0.2, another address of this computer.
TEST_F(RetrieveArchive, AListenerForEveryAddressListensWhereTheServerReachesUs)
{
    Ko::Handle<Provider> provider = Adopted(new Provider(s_secondPort, nullptr, "0.0.0.0"));
    Ko::Dicom::Association association = AssociationTo(s_archive->Port(), "QRSCP", "KOWATCH");
    Ko::Handle<TestWriter> writer = Adopted(new TestWriter(false, false));
    std::promise<void> release;
    writer->holdFirst = true;
    writer->release = release.get_future().share();
    std::future<void> firstArrived = writer->firstArrived.get_future();
    Ko::Handle<Events> events;
    auto retrieve = NewRetrieve(association.Get(), StudyRootMove, provider.Get(), {StudyKeys(1)}, writer.Get(), events);
    auto run = std::async(std::launch::async, [&] { return retrieve->Run(); });
    if (firstArrived.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        release.set_value();
        FAIL() << "no instance arrived: " << std::hex << run.get();
    }
    const bool elsewhere = Connects("127.0.0.2", s_secondPort);
    // Where the server reaches us, an association is heard (and refused).
    const auto facing = qm::test::RunCommand({"echoscu", "-aec", "KOWATCH", "127.0.0.1", std::to_string(s_secondPort)},
                                             {}, std::chrono::seconds(30));
    release.set_value();
    EXPECT_EQ(run.get(), S_OK) << assoc_test::RecordedMessage();
    EXPECT_FALSE(elsewhere);
    EXPECT_NE(facing.output.find("Rejected"), std::string::npos) << facing.output;
    EXPECT_EQ(WrittenInstances(writer->inner.Get()).size(), 3u);
}

// The client port of a definition serves one retrieve after another: the
// listener binds it again at once, connections of the last one still closing.
TEST_F(RetrieveArchive, RetrievesInARowListenOnTheSamePort)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Ko::Handle<Provider> provider = Adopted(new Provider(s_ourPort));
        Ko::Dicom::Association association = AssociationTo(s_archive->Port(), "QRSCP", "KOMOVE");
        Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
        ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, writer.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Events> events;
        auto retrieve = NewRetrieve(association.Get(), StudyRootMove, provider.Get(), {StudyKeys(2)}, writer.Get(), events);
        EXPECT_EQ(retrieve->Run(), S_OK) << assoc_test::RecordedMessage() << s_archive->Output();
        EXPECT_EQ(WrittenInstances(writer.Get()).size(), 1u);
    }
}

// A cancel while an instance is being written ends the job, both receivers
// and the peer's association; nothing waits for ever.
TEST_F(RetrieveArchive, CancelDuringAMoveEndsEveryReceiver)
{
    Ko::Handle<Provider> provider = Adopted(new Provider(s_secondPort));
    Ko::Dicom::Association association = AssociationTo(s_archive->Port(), "QRSCP", "KOWATCH");
    Ko::Handle<TestWriter> writer = Adopted(new TestWriter(false, false));
    std::promise<void> release;
    writer->holdFirst = true;
    writer->release = release.get_future().share();
    std::future<void> firstArrived = writer->firstArrived.get_future();
    Ko::Handle<Events> events;
    auto retrieve = NewRetrieve(association.Get(), StudyRootMove, provider.Get(), {StudyKeys(1), StudyKeys(2)},
                                writer.Get(), events);
    auto run = std::async(std::launch::async, [&] { return retrieve->Run(); });
    if (firstArrived.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        release.set_value();
        FAIL() << "no instance arrived: " << std::hex << run.get();
    }
    EXPECT_EQ(retrieve->Cancel(), S_OK);
    release.set_value();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(FAILED(run.get()));
    EXPECT_EQ(retrieve->GetState(), Ko::JobCancelled);
    // The held instance was written before the cancel took effect; no other.
    EXPECT_LE(Written(writer->inner.Get()).size(), 1u);
}

// A study-2 C-MOVE over an association to the archive reached at
// `serverAddress`, with "PeerMustBeServer" set as `required`.
Ko::Handle<Ko::Dicom::Services::IRetrieve> PeerCheckedRetrieve(int archivePort, const char* serverAddress, bool required,
                                                               Provider* provider,
                                                               Ko::Handle<Ko::Dicom::Services::IDataWriter>& writer)
{
    Ko::Net::Endpoint endpoint;
    EXPECT_EQ(Ko_ResolveAddress(Ko::String(serverAddress).Get(), archivePort, endpoint.ReleaseAndGetAddressOf()), S_OK);
    Ko::Dicom::Association association;
    EXPECT_EQ(Ko_CreateDicomAssociation(endpoint.Get(), nullptr, association.ReleaseAndGetAddressOf()), S_OK);
    Ko::Dicom::AssociationData request = assoc_test::RequestOf(association.Get());
    request->SetCalledAeTitle(Ko::String("QRSCP").Get());
    request->SetCallingAeTitle(Ko::String("KOMOVE").Get());
    EXPECT_EQ(Ko_CreateDicomDataWriter(nullptr, writer.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Events> events;
    auto retrieve = NewRetrieve(association.Get(), StudyRootMove, provider, {StudyKeys(2)}, writer.Get(), events);
    Ko::Variant on;
    Ko_InitVariantFromBool(&on, required ? TRUE : FALSE);
    Ko::PropertySet(assoc_test::As<Ko::IPropertySet>(retrieve.Get()).Get()).SetValue("PeerMustBeServer", on);
    return retrieve;
}

// With "PeerMustBeServer" the sub-operation association must come from the
// address the retrieve talks to: the archive, reached at 127.0.0.2, calls
// back from 127.0.0.1.
TEST_F(RetrieveArchive, PeerMustBeServerRefusesOtherAddresses)
{
    struct Case {
        const char* serverAddress;
        bool required;
        std::size_t instances;
    };
    const Case cases[] = {{"127.0.0.2", false, 1}, {"127.0.0.2", true, 0}, {"127.0.0.1", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serverAddress) + (c.required ? " required" : ""));
        Ko::Handle<Provider> provider = Adopted(new Provider(s_ourPort));
        Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
        auto retrieve = PeerCheckedRetrieve(s_archive->Port(), c.serverAddress, c.required, provider.Get(), writer);
        EXPECT_EQ(retrieve->Run(), S_OK) << assoc_test::RecordedMessage() << s_archive->Output();
        EXPECT_EQ(WrittenInstances(writer.Get()).size(), c.instances) << s_archive->Output();
        EXPECT_EQ(provider->accepted.load(), c.instances ? 1 : 0);
    }
}

// A finished retrieve's listener is gone although the job is still held:
// the next retrieve on the same port gets the port, and its sub-operation
// association meets its own rules, not the refusing ones of the job before.
TEST_F(RetrieveArchive, FinishedRetrieveLeavesItsPortToTheNext)
{
    Ko::Handle<Ko::Dicom::Services::IRetrieve> previous;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Ko::Handle<Provider> refusing = Adopted(new Provider(s_ourPort));
        Ko::Handle<Ko::Dicom::Services::IDataWriter> refused;
        auto first = PeerCheckedRetrieve(s_archive->Port(), "127.0.0.2", true, refusing.Get(), refused);
        EXPECT_EQ(first->Run(), S_OK) << assoc_test::RecordedMessage();
        EXPECT_EQ(WrittenInstances(refused.Get()).size(), 0u);

        Ko::Handle<Provider> admitting = Adopted(new Provider(s_ourPort));
        Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
        auto second = PeerCheckedRetrieve(s_archive->Port(), "127.0.0.1", true, admitting.Get(), writer);
        EXPECT_EQ(second->Run(), S_OK) << assoc_test::RecordedMessage() << s_archive->Output();
        EXPECT_EQ(WrittenInstances(writer.Get()).size(), 1u);
        EXPECT_EQ(admitting->accepted.load(), 1);
        EXPECT_EQ(refusing->accepted.load(), 0);
        previous = first;  // still held while the next round listens
    }
}

// A port that cannot be listened on fails the retrieve with the
// sub-operations error; it does not run on without its listener.
TEST_F(RetrieveArchive, PortInUseFailsTheRetrieve)
{
    Ko::Net::Socket taken;
    ASSERT_EQ(Ko_CreateSocket(nullptr, taken.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(taken->Bind(assoc_test::Loopback(s_ourPort).Get()), S_OK);
    ASSERT_EQ(taken->Listen(), S_OK);
    Ko::Handle<Provider> provider = Adopted(new Provider(s_ourPort));
    Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
    auto retrieve = PeerCheckedRetrieve(s_archive->Port(), "127.0.0.1", false, provider.Get(), writer);
    EXPECT_TRUE(FAILED(retrieve->Run()));
    EXPECT_EQ(assoc_test::RecordedCode(), Ko::Dicom::Services::ServiceErrorSubOperations) << assoc_test::RecordedMessage();
    EXPECT_EQ(retrieve->GetState(), Ko::JobFailed);
    EXPECT_EQ(WrittenInstances(writer.Get()).size(), 0u);
    EXPECT_EQ(provider->accepted.load(), 0);
    taken->Close();
    // Closed, the port is free at once for the next retrieve.
    auto next = PeerCheckedRetrieve(s_archive->Port(), "127.0.0.1", false, provider.Get(), writer);
    EXPECT_EQ(next->Run(), S_OK) << assoc_test::RecordedMessage();
    EXPECT_EQ(WrittenInstances(writer.Get()).size(), 1u);
}

// What Connect proposes for a model set: model contexts first, then the
// storage classes a C-GET needs, each once.
TEST_F(RetrieveArchive, ConnectProposesTheModelsAndTheirStorage)
{
    struct Case {
        const char* name;
        std::uint64_t models;
        bool provider;
        std::vector<std::string> first;
        std::size_t contexts;
    };
    // The image and document classes of the dictionary and the seven
    // single classes of the other GET models.
    const std::size_t storage = Vu::Dicom::Services::ImageStorageClasses().size() +
                                Vu::Dicom::Services::DocumentStorageClasses().size() + 7;
    const Case cases[] = {
        {"nothing given, with a provider", 0, true, {"1.2.840.10008.5.1.4.1.2.2.3", "1.2.840.10008.5.1.4.1.2.2.2"}, 2 + storage},
        {"nothing given, no provider", 0, false, {"1.2.840.10008.5.1.4.1.2.2.3"}, 1 + storage},
        {"patient and study root move", 0x24, true, {"1.2.840.10008.5.1.4.1.2.1.2", "1.2.840.10008.5.1.4.1.2.2.2"}, 2},
        {"study root get", 0x10, false, {"1.2.840.10008.5.1.4.1.2.2.3"}, 1 + storage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ko::Handle<Provider> provider = Adopted(new Provider(s_ourPort));
        Ko::Dicom::Association association = AssociationTo(s_archive->Port(), "QRSCP", "KOMOVE");
        Ko::Handle<Events> events;
        auto retrieve = NewRetrieve(association.Get(), c.models, c.provider ? provider.Get() : nullptr, {}, nullptr, events);
        ASSERT_EQ(retrieve->Connect(), S_OK);
        Ko::Dicom::AssociationData request = assoc_test::RequestOf(association.Get());
        EXPECT_EQ(request->GetPresentationContextCount(), c.contexts);
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            Ko::Dicom::PresentationContext context;
            ASSERT_EQ(request->GetPresentationContext(static_cast<UINT>(i), context.ReleaseAndGetAddressOf()), S_OK);
            Ko::String uid;
            context->GetAbstractSyntax(uid.ReleaseAndGetAddressOf());
            EXPECT_EQ(uid.ToStdString(), c.first[i]);
        }
        association->ReleaseAssociation();
    }
}

// Without a provider a C-MOVE model cannot run.
TEST_F(RetrieveArchive, MoveWithoutAProviderFails)
{
    Ko::Dicom::Association association = AssociationTo(s_archive->Port(), "QRSCP", "KOMOVE");
    Ko::Handle<Events> events;
    auto retrieve = NewRetrieve(association.Get(), StudyRootMove, nullptr, {StudyKeys(1)}, nullptr, events);
    EXPECT_TRUE(FAILED(retrieve->Run()));
    EXPECT_EQ(retrieve->GetState(), Ko::JobFailed);
    Ko::Error error;  // the failure that ended the job
    ASSERT_TRUE(error.Get());
    EXPECT_EQ(error->GetCode(), E_INVALIDARG);
}

TEST(RetrieveRequest, PicksTheModelAndTheLevel)
{
    struct Case {
        const char* name;
        std::uint64_t models;
        std::vector<Key> keys;
        const char* sentClass;
        bool move;
        const char* destination;
        const char* level;
    };
    const Case cases[] = {
        {"patient and study root move", 0x24, {{0x0020000D, vr::UI, "1.2"}}, "1.2.840.10008.5.1.4.1.2.1.2", true, "OURS", "STUDY"},
        {"get before move", 0x30, {{0x0020000E, vr::UI, "1.2.3"}}, "1.2.840.10008.5.1.4.1.2.2.3", false, "", "SERIES"},
        {"named move model", 0x30, {{0x00000002, vr::UI, "1.2.840.10008.5.1.4.1.2.2.2"}, {0x00080018, vr::UI, "1.2.3.4"}},
         "1.2.840.10008.5.1.4.1.2.2.2", true, "OURS", "IMAGE"},
        {"identifier's destination", 0x20, {{0x00000600, vr::AE, "ELSEWHERE"}, {0x00080052, vr::CS, "PATIENT"}},
         "1.2.840.10008.5.1.4.1.2.2.2", true, "ELSEWHERE", "PATIENT"},
        {"composite instance root get", 0x400, {{0x00080018, vr::UI, "1.2.3.4"}}, "1.2.840.10008.5.1.4.1.2.4.3", false, "", "IMAGE"},
        {"no model", 0, {{0x0020000D, vr::UI, "1.2"}}, "", false, "", "STUDY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool move = false;
        std::string destination;
        const auto request =
            Vu::Dicom::Services::BuildRetrieveRequest(*Identifier(c.keys).Get(), c.models, "OURS", move, destination);
        EXPECT_EQ(Text(*request.Get(), 0x00000002), c.sentClass);
        EXPECT_EQ(move, c.move);
        EXPECT_EQ(destination, c.destination);
        EXPECT_EQ(Text(*request.Get(), 0x00000600), c.destination);
        EXPECT_EQ(Vu::Dicom::Services::MessageUs(*request.Get(), 0x00000100), c.move ? 0x0021 : 0x0010);
        EXPECT_EQ(Text(*request.Get(), 0x00080052), c.level);
        EXPECT_EQ(Vu::Dicom::Services::MessageUs(*request.Get(), 0x00000800), 0);
    }
}

// What the C-MOVE receiver leaves open before the provider decides.
TEST(SubOperationContexts, OnlyStorageWithReadableSyntaxesStaysOpen)
{
    struct Case {
        const char* name;
        const char* abstractSyntax;
        std::vector<const char*> syntaxes;
        int result;                     // after narrowing
        std::vector<std::string> kept;  // the syntaxes left
    };
    const Case cases[] = {
        {"secondary capture", "1.2.840.10008.5.1.4.1.1.7", {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2"}, 0,
         {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2"}},
        {"video dropped first", "1.2.840.10008.5.1.4.1.1.77.1.4.1", {"1.2.840.10008.1.2.4.102", "1.2.840.10008.1.2.1"}, 0,
         {"1.2.840.10008.1.2.1"}},
        {"only video", "1.2.840.10008.5.1.4.1.1.77.1.4.1", {"1.2.840.10008.1.2.4.100"}, 4, {}},
        {"verification", "1.2.840.10008.1.1", {"1.2.840.10008.1.2"}, 3, {}},
        {"a find model", "1.2.840.10008.5.1.4.1.2.2.1", {"1.2.840.10008.1.2"}, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vu::Dicom::AssociationDataPtr response = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(2));
        Ko::Dicom::PresentationContext context;
        ASSERT_EQ(response->AddPresentationContext(Ko::String(c.abstractSyntax).Get(), context.ReleaseAndGetAddressOf()), S_OK);
        for (const char* syntax : c.syntaxes)
            ASSERT_EQ(context->AddTransferSyntax(Ko::String(syntax).Get()), S_OK);
        EXPECT_EQ(Vu::Dicom::Services::NarrowSubOperationContexts(*response.Get()), c.result == 0 ? 1u : 0u);
        EXPECT_EQ(context->GetResult(), c.result);
        std::vector<std::string> kept;
        for (UINT i = 0; i < context->GetTransferSyntaxCount(); ++i) {
            Ko::String syntax;
            context->GetTransferSyntax(i, syntax.ReleaseAndGetAddressOf());
            kept.push_back(syntax.ToStdString());
        }
        EXPECT_EQ(kept, c.kept);
        // A provider taking the first syntax cannot reopen a refused context.
        context->AcceptTransferSyntax(0);
        EXPECT_EQ(context->GetResult(), c.result);
    }
}

}  // namespace retrieve_service_tests

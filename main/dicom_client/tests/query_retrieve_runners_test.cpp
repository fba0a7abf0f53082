// Find, worklist and retrieve runs against DCMTK's dcmqrscp and wlmscpfs,
// compared with what findscu, getscu and movescu get from the same peers.
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/query_identifiers.h"
#include "dicom_client/query_results.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "peer_support.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;
using client_test::Archive;
using client_test::MakeImage;
using client_test::ServerAt;
using Ko::Dicom::Dataset;

// These tests start a DICOM peer on the loopback address, call the client's run functions against
// it in process, and compare one tag's values with what a DCMTK tool obtained. Values reads those
// from datasets in memory and FolderValues from the files a tool wrote, so neither order nor file
// names matter. Images makes the files an Archive serves and is declared before it, so its folder
// is destroyed after the peer. The numbers appended to kRoot differ between tests, which keeps
// their study UIDs apart.
const std::string kRoot = "1.2.826.0.1.3680043.10.1234.55.";

// One list serves the whole file, so a machine lacking only wlmscpfs also fails this check for the
// archive tests that never start it.
bool HaveQueryPeers()
{
    for (const char* tool : {"dcmqrscp", "storescu", "findscu", "getscu", "movescu", "dump2dcm", "wlmscpfs"})
        if (!qm::test::HavePeer(tool))
            return false;
    return true;
}

// A set drops duplicates as well as order: two equal sets don't prove equal counts, which is why
// callers that care about repeats also check results.size().
std::set<std::string> Values(const std::vector<Dataset>& datasets, uint32_t tag)
{
    std::set<std::string> values;
    for (const Dataset& d : datasets)
        values.insert(GetDicomString(d, tag).GetString());
    return values;
}

// Reads every directory entry as a DICOM file, so the folder must hold nothing but a tool's
// output. An empty folder gives an empty set, which is the expected answer for a query without
// matches.
std::set<std::string> FolderValues(const fs::path& folder, uint32_t tag)
{
    std::set<std::string> values;
    for (const auto& entry : fs::directory_iterator(folder))
        values.insert(GetDicomString(Dataset(Ko::Path(entry.path().c_str())), tag).GetString());
    return values;
}

// Each study gets two series of one image, so {{"DOE^JOHN", 21}, {"ROE^RICHARD", 22}} makes four
// files, two of them in study 21. The paths point into the folder member, so the object has to
// live as long as they are used.
struct Images {
    qm::test::TempFolder folder{"qm-client-images"};
    std::vector<fs::path> files;
    Images(const std::vector<std::pair<std::string, int>>& studies)
    {
        for (const auto& [patient, study] : studies)
            for (int series = 1; series <= 2; ++series)
                files.push_back(MakeImage(folder.path(), patient, kRoot + std::to_string(study), series, 1));
    }
};

TEST(QueryRetrieveRunners, FindMatchesWhatFindscuFinds)
{
    QM_REQUIRE_PEER(HaveQueryPeers(), "DCMTK's query tools");
    Images images({{"DOE^JOHN", 1}, {"DOE^JANE", 2}, {"ROE^RICHARD", 3}});
    Archive archive(images.files);
    ASSERT_TRUE(archive.Running());
    const CKoDicomServerEntry server = ServerAt(archive.Port(), "QRSCP");
    // The name and findscuKey of a case must ask the same question. The written count is a third
    // opinion: without it, two empty answers would agree and pass.
    struct Case {
        const char* name;
        const char* findscuKey;
        size_t matches;
    } const cases[] = {{"DOE*", "0010,0010=DOE*", 2}, {"ROE^RICHARD", "0010,0010=ROE^RICHARD", 1}, {"NOBODY", "0010,0010=NOBODY", 0}};
    for (const Case& c : cases) {
        Dataset identifier;
        SetStudyLevelKeys(identifier, TRUE);
        SetQueryKeyPatientName(identifier, c.name);
        std::vector<Dataset> results;
        // The UID is the Study Root FIND model, the one findscu selects below with -S. The NOBODY
        // case also has to return kServiceSucceeded, since finding nothing is not a failure.
        ASSERT_EQ(DicomFindData(&server, "1.2.840.10008.5.1.4.1.2.2.1", identifier, results, nullptr, nullptr,
                                kTagResultsWithServerName),
                  kServiceSucceeded)
            << c.name << ": " << OSPLastError.GetString();
        // A new folder for each case, or the responses written for DOE* would still be counted
        // when ROE^RICHARD is compared.
        qm::test::TempFolder out{"qm-findscu"};
        // With -X findscu writes each response to a file in the -od folder. The key 0020,000D has
        // no value, so it restricts nothing and only asks for the study UID that is compared
        // below.
        const auto found = qm::test::RunCommand({"findscu", "-S", "-X", "-od", out.path().string(), "-aec", "QRSCP",
                                                 "-k", "0008,0052=STUDY", "-k", c.findscuKey, "-k", "0020,000D",
                                                 "127.0.0.1", std::to_string(archive.Port())});
        ASSERT_EQ(found.exitCode, 0) << found.output;
        EXPECT_EQ(results.size(), c.matches) << c.name;
        EXPECT_EQ(Values(results, 0x0020000D), FolderValues(out.path(), 0x0020000D)) << c.name;
        for (const Dataset& d : results)
            EXPECT_STREQ(GetDicomString(d, kServerNameTag), "Peer");
    }
}

// A caller that takes the matches as they come gets each once, in the order
// of the final list, and the list is what findscu finds.
TEST(QueryRetrieveRunners, MatchesHandedOverAsTheyComeMakeTheWholeList)
{
    QM_REQUIRE_PEER(HaveQueryPeers(), "DCMTK's query tools");
    qm::test::TempFolder folder{"qm-client-series"};
    const std::string study = kRoot + "77";
    std::vector<fs::path> files;
    // Thirty images in one series mean thirty responses to a single image level query, enough for
    // the callback to be given the list in several steps.
    for (int image = 1; image <= 30; ++image)
        files.push_back(MakeImage(folder.path(), "MANY^IMAGES", study, 1, image));
    Archive archive(files);
    ASSERT_TRUE(archive.Running());
    const CKoDicomServerEntry server = ServerAt(archive.Port(), "QRSCP");
    Dataset identifier(nullptr);
    // An image level query in the patient root model must name the patient, study and series above
    // the images, so the patient ID joins the two UIDs. It has to be the ID MakeImage gives
    // MANY^IMAGES, or nothing would match.
    SetImageLevelKeysForUIDs(identifier, study.c_str(), (study + ".1").c_str());
    SetQueryKeyPatientID(identifier, "ID-MANY");
    std::vector<Dataset> results;
    std::vector<Dataset> handedOver;
    size_t calls = 0;
    // The callback receives the whole list so far and the index of the first new match. If a call
    // brings 4 matches with first 0, and the next has 10 in all, first must then be 4 and entries
    // 4 to 9 are appended. The two checks rule out gaps, repeats and calls that bring nothing new.
    const ServiceResultsArrived arrived = [&](const std::vector<Dataset>& all, size_t first) {
        ++calls;
        EXPECT_EQ(first, handedOver.size());
        EXPECT_GT(all.size(), first);
        handedOver.insert(handedOver.end(), all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    };
    ASSERT_EQ(DicomFindPatientRoot(&server, identifier, results, nullptr, nullptr, kTagResultsWithServerName,
                                   arrived),
              kServiceSucceeded)
        << OSPLastError.GetString();
    // How many matches come with one call is left open, so anything from one call to thirty is
    // accepted.
    EXPECT_GE(calls, 1u);
    // Has to stop the test on a difference, because the loop below indexes handedOver by the
    // positions of results.
    ASSERT_EQ(handedOver.size(), results.size());
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(handedOver[i].Get(), results[i].Get()) << i;
    for (const Dataset& d : results)
        EXPECT_STREQ(GetDicomString(d, kServerNameTag), "Peer");
    qm::test::TempFolder out{"qm-findscu"};
    const auto found = qm::test::RunCommand({"findscu", "-P", "-X", "-od", out.path().string(), "-aec", "QRSCP",
                                             "-k", "0008,0052=IMAGE", "-k", "0010,0020=ID-MANY", "-k",
                                             "0020,000D=" + study, "-k", "0020,000E=" + study + ".1", "-k",
                                             "0008,0018", "127.0.0.1", std::to_string(archive.Port())});
    ASSERT_EQ(found.exitCode, 0) << found.output;
    EXPECT_EQ(results.size(), files.size());
    EXPECT_EQ(Values(results, 0x00080018), FolderValues(out.path(), 0x00080018));
}

TEST(QueryRetrieveRunners, TwoArchivesMergeIntoOneTree)
{
    QM_REQUIRE_PEER(HaveQueryPeers(), "DCMTK's query tools");
    // Study 12 is in both archives, so the two queries give four answers for three studies.
    Images first({{"DOE^JOHN", 11}, {"DOE^JANE", 12}});
    Images second({{"DOE^JANE", 12}, {"ROE^RICHARD", 13}});
    Archive a(first.files), b(second.files);
    ASSERT_TRUE(a.Running() && b.Running());
    QueryResultsMap* map = CreateQueryResultsMap();
    // A different bit for each archive: 1 for A and, after the shift at the end of the loop, 2 for
    // B.
    uint32_t id = 1;
    for (auto [archive, name] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
        CKoDicomServerEntry server = ServerAt(archive->Port(), "QRSCP");
        server.m_name = name;
        Dataset identifier;
        SetStudyLevelKeys(identifier, TRUE);
        std::vector<Dataset> results;
        ASSERT_EQ(DicomFindData(&server, "1.2.840.10008.5.1.4.1.2.2.1", identifier, results, nullptr, nullptr, 0),
                  kServiceSucceeded);
        EXPECT_TRUE(AddStudyResults(map, results, id, name, "QRSCP"));
        id <<= 1;
    }
    std::vector<QueryStudy*> studies;
    EXPECT_EQ(ListStudies(map, studies), 3);
    // Only study 12 was reported twice. It must be a single entry naming both servers, while study
    // 13 names B alone.
    const QueryStudy* shared = FindStudy(map, (kRoot + "12").c_str());
    ASSERT_NE(shared, nullptr);
    EXPECT_STREQ(shared->GetServerNames(), "A, B");
    EXPECT_STREQ(FindStudy(map, (kRoot + "13").c_str())->GetServerNames(), "B");
    QueryPatients patients;
    BuildPatients(patients, map);
    // DOE^JANE is counted once although both archives returned her study.
    EXPECT_EQ(patients.size(), 3u);
    // The study pointers checked above were looked up in the map, so it is freed after their last
    // use.
    FreeQueryResultsMap(map);
}

TEST(QueryRetrieveRunners, RetrieveByGetAndByMoveGetsWhatDcmtkGets)
{
    QM_REQUIRE_PEER(HaveQueryPeers(), "DCMTK's query tools");
    Images images({{"DOE^JOHN", 21}, {"ROE^RICHARD", 22}});
    const int clientPort = qm::test::FreeLoopbackPort();
    const int movescuPort = qm::test::FreeLoopbackPort();
    // A C-MOVE request carries only the title of its destination, and the archive looks up the
    // port for it. Both ports are therefore picked before the archive starts, QMTEST for our
    // client and MOVESCU for the tool.
    Archive archive(images.files, {{"QMTEST", clientPort}, {"MOVESCU", movescuPort}});
    ASSERT_TRUE(archive.Running());
    const std::string study = kRoot + "21";

    qm::test::TempFolder got{"qm-getscu"};
    const auto get = qm::test::RunCommand({"getscu", "-S", "-aec", "QRSCP", "-od", got.path().string(), "-k",
                                           "0008,0052=STUDY", "-k", "0020,000D=" + study, "127.0.0.1",
                                           std::to_string(archive.Port())});
    ASSERT_EQ(get.exitCode, 0) << get.output;
    const std::set<std::string> expected = FolderValues(got.path(), 0x00080018);
    // Two series of one image each make two instances, and study 22 must not be among them. The
    // fixed count also keeps an empty retrieval from becoming the reference.
    ASSERT_EQ(expected.size(), 2u);
    qm::test::TempFolder moved{"qm-movescu"};
    // The tool names itself as the destination, with -aem equal to -aet, and receives the images
    // on its own --port.
    const auto move = qm::test::RunCommand({"movescu", "-S", "-aec", "QRSCP", "-aet", "MOVESCU", "-aem", "MOVESCU",
                                            "--port", std::to_string(movescuPort), "-od", moved.path().string(), "-k",
                                            "0008,0052=STUDY", "-k", "0020,000D=" + study, "127.0.0.1",
                                            std::to_string(archive.Port())});
    ASSERT_EQ(move.exitCode, 0) << move.output;
    EXPECT_EQ(FolderValues(moved.path(), 0x00080018), expected);

    // The first pass leaves the choice to the client and is labelled C-GET; the second sets
    // MoveOnly, so the images must come in on m_clientPort. The server entry is built anew in each
    // pass, so the option does not carry over.
    for (const bool moveOnly : {false, true}) {
        CKoDicomServerEntry server = ServerAt(archive.Port(), "QRSCP", "QMTEST");
        server.m_clientPort = static_cast<uint32_t>(clientPort);
        if (moveOnly)
            server.m_options |= CKoDicomServerEntry::MoveOnly;
        Dataset identifier;
        SetStudyLevelKeys(identifier, TRUE);
        SetQueryKeyStudyInstanceUID(identifier, study.c_str());
        std::vector<Dataset> results;
        ASSERT_EQ(DicomRetrieveData(&server, identifier, results, nullptr, nullptr, 0), kServiceSucceeded)
            << (moveOnly ? "C-MOVE: " : "C-GET: ") << OSPLastError.GetString();
        EXPECT_EQ(Values(results, 0x00080018), expected) << (moveOnly ? "C-MOVE" : "C-GET") << archive.Output();
    }
}

TEST(QueryRetrieveRunners, WorklistMatchesWhatFindscuFinds)
{
    QM_REQUIRE_PEER(HaveQueryPeers(), "DCMTK's worklist tools");
    qm::test::TempFolder worklists{"qm-worklists"};
    // wlmscpfs looks for the items in a subfolder of its -dfp folder named after the called AE
    // title, and expects a lockfile there. An empty one will do.
    fs::create_directories(worklists / "WLSCP");
    std::ofstream(worklists / "WLSCP" / "lockfile");
    struct Item {
        const char* patient;
        const char* id;
        const char* modality;
    } const items[] = {{"DOE^JOHN", "W1", "CR"}, {"DOE^JANE", "W2", "MR"}, {"ROE^RICHARD", "W3", "CR"}};
    int n = 0;
    for (const Item& item : items) {
        // Each item has one scheduled step holding the modality, station title and date. The
        // counter is raised inside this expression, so the names below use the new value: DOE^JOHN
        // gets UID 1.2.3.4.1, item1.txt and item1.wl.
        const std::string dump = std::string("(0008,0005) CS [ISO_IR 100]\n(0010,0010) PN [") + item.patient +
                                 "]\n(0010,0020) LO [" + item.id +
                                 "]\n(0020,000d) UI [1.2.3.4." + std::to_string(++n) +
                                 "]\n(0040,0100) SQ (Sequence with undefined length #=1)\n"
                                 "(fffe,e000) na (Item with undefined length #=3)\n(0008,0060) CS [" + item.modality +
                                 "]\n(0040,0001) AE [WLSCP]\n(0040,0002) DA [20260105]\n"
                                 "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
        const fs::path text = worklists / ("item" + std::to_string(n) + ".txt");
        // The temporary stream closes at the end of the statement, so the text is completely
        // written before dump2dcm opens it.
        std::ofstream(text) << dump;
        const auto made = qm::test::RunCommand({"dump2dcm", text.string(),
                                                (worklists / "WLSCP" / ("item" + std::to_string(n) + ".wl")).string()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    int port = 0;
    auto peer = client_test::StartListener(
        [&](int p) { return std::vector<std::string>{"wlmscpfs", "-dfp", worklists.path().string(), std::to_string(p)}; },
        port);
    ASSERT_TRUE(peer);
    const CKoDicomServerEntry server = ServerAt(port, "WLSCP");
    // By the items above, CR should bring W1 and W3, MR should bring W2, and CT nothing, which
    // covers several matches, one and none.
    for (const char* modality : {"CR", "MR", "CT"}) {
        std::vector<Dataset> results;
        Dataset built;
        SetDicomString(built, 0x00100010, "", TRUE);
        SetDicomString(built, 0x00100020, "", TRUE);
        // The item is filled after it was added, so the modality reaches the query through
        // spsItem. It is the one key with a value; the empty ones only ask for their fields to be
        // returned.
        Dataset spsItem = AddSequenceItem(built, 0x00400100);
        SetDicomString(spsItem, 0x00080060, modality, TRUE);
        SetDicomString(spsItem, 0x00400002, "", TRUE);
        ASSERT_EQ(DicomFindWorklist(&server, built, results, nullptr, nullptr, 0), kServiceSucceeded)
            << modality << ": " << OSPLastError.GetString();
        qm::test::TempFolder out{"qm-findscu-wl"};
        const auto found = qm::test::RunCommand({"findscu", "-W", "-X", "-od", out.path().string(), "-aec", "WLSCP",
                                                 "-k", "0010,0010", "-k", "0010,0020", "-k",
                                                 std::string("0040,0100[0].0008,0060=") + modality, "-k",
                                                 "0040,0100[0].0040,0002", "127.0.0.1", std::to_string(port)});
        ASSERT_EQ(found.exitCode, 0) << found.output;
        EXPECT_EQ(Values(results, 0x00100020), FolderValues(out.path(), 0x00100020)) << modality;
    }
}

}  // namespace

namespace {

// While a C-MOVE waits for its peer, the listener on the client port takes
// storage from the server for our AE title only: a stranger calling us,
// another called AE title and a verification are refused.
TEST(QueryRetrieveRunners, MoveListenerRefusesWhatIsNotOurs)
{
    QM_REQUIRE_PEER(HaveQueryPeers() && qm::test::HavePeer("echoscu") && qm::test::HavePeer("/usr/bin/python3"),
                    "DCMTK's tools and python3");
    int port = 0;
    auto peer = client_test::StartScriptedPeer("slow", port);
    ASSERT_TRUE(peer);
    const int clientPort = qm::test::FreeLoopbackPort();
    CKoDicomServerEntry server = ServerAt(port, "QRSCP", "QMTEST");
    server.m_clientPort = static_cast<uint32_t>(clientPort);
    server.m_options |= CKoDicomServerEntry::MoveOnly;
    std::vector<Dataset> results;
    // The move asks for the study of the image the move source sends.
    Images images({{"DOE^JOHN", 31}});
    // The retrieval blocks until the move ends, so it runs on its own thread while this one plays
    // the callers. The server, results and images are declared before the future, whose destructor
    // waits for the thread, so they outlive it even when an assertion leaves early.
    auto run = std::async(std::launch::async, [&] {
        Dataset identifier;
        SetStudyLevelKeys(identifier, TRUE);
        SetQueryKeyStudyInstanceUID(identifier, (kRoot + "31").c_str());
        return DicomRetrieveData(&server, identifier, results, nullptr, nullptr, 0);
    });
    // 0x0021 is the command field of a C-MOVE request. Once the peer has seen it the client is
    // waiting for images, which is the state the callers below have to meet.
    ASSERT_TRUE(peer->Expect("request 0x0021", std::chrono::seconds(10)));
    const std::string file = images.files[0].string();
    // The move source calls as the server it is; a stranger who knows our
    // title and port, calling as itself, is refused like the rest.
    const auto ours = qm::test::RunCommand(
        {"storescu", "-aet", "QRSCP", "-aec", "QMTEST", "127.0.0.1", std::to_string(clientPort), file});
    const auto stranger = qm::test::RunCommand(
        {"storescu", "-aet", "STRANGER", "-aec", "QMTEST", "127.0.0.1", std::to_string(clientPort), file});
    // Only the called title differs from the accepted call, so nothing else can explain a refusal.
    const auto wrongTitle = qm::test::RunCommand(
        {"storescu", "-aet", "QRSCP", "-aec", "OTHER", "127.0.0.1", std::to_string(clientPort), file});
    // Both titles are right here, so it is the verification service itself that has to be turned
    // down.
    const auto echo = qm::test::RunCommand({"echoscu", "-aet", "QRSCP", "-aec", "QMTEST", "127.0.0.1",
                                            std::to_string(clientPort)});
    EXPECT_EQ(ours.exitCode, 0) << ours.output;
    EXPECT_NE(stranger.exitCode, 0) << stranger.output;
    // A nonzero exit code could also come from a failed connection; the word in the output shows
    // that the listener answered and refused.
    EXPECT_NE(stranger.output.find("Rejected"), std::string::npos) << stranger.output;
    EXPECT_NE(wrongTitle.exitCode, 0) << wrongTitle.output;
    EXPECT_NE(echo.exitCode, 0) << echo.output;
    // The refused calls must not fail the move. Waiting for the result here also makes it valid to
    // read the vector the other thread filled.
    EXPECT_EQ(run.get(), kServiceSucceeded) << OSPLastError.GetString();
    // Only the move source's image was taken.
    EXPECT_EQ(results.size(), 1u);
}

}  // namespace

namespace {

// A completed job whose final response refuses the retrieval is a failure
// with the server's reason, not a success with nothing retrieved.
TEST(QueryRetrieveRunners, RefusedRetrievalIsAFailure)
{
    QM_REQUIRE_PEER(HaveQueryPeers(), "DCMTK's query tools");
    Images images({{"DOE^JOHN", 41}});
    Archive archive(images.files);  // knows no move destination
    ASSERT_TRUE(archive.Running());
    CKoDicomServerEntry server = ServerAt(archive.Port(), "QRSCP", "QMTEST");
    server.m_clientPort = static_cast<uint32_t>(qm::test::FreeLoopbackPort());
    // The refusal depends on C-MOVE, as a C-GET sends the images back on the same association and
    // needs no destination.
    server.m_options |= CKoDicomServerEntry::MoveOnly;
    Dataset identifier;
    SetStudyLevelKeys(identifier, TRUE);
    SetQueryKeyStudyInstanceUID(identifier, (kRoot + "41").c_str());
    std::vector<Dataset> results;
    EXPECT_EQ(DicomRetrieveData(&server, identifier, results, nullptr, nullptr, 0), kServiceFailed);
    // Find returns -1 when the text is absent. The text joins the client's own wording to the
    // reason given by the server, so both parts must reach the user.
    EXPECT_NE(OSPLastError.Find("An error was reported from the server: Invalid move destination"), -1)
        << OSPLastError.GetString();
    EXPECT_TRUE(results.empty());
}

}  // namespace

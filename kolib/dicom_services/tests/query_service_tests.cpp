// The query service against DCMTK: dcmqrscp loaded with storescu at every
// level and wlmscpfs with worklist files made here give the same matches as
// findscu -X for the same keys; the request builder's model and level rules.
#include <gtest/gtest.h>

#include "query_retrieve_peers.h"
#include "query_service.h"
#include "service_exchange.h"

namespace query_service_tests {

namespace fs = std::filesystem;
using namespace qr_test;
using Ko::Dicom::Services::QueryRetrieveModel::ModalityWorklistFind;
using Ko::Dicom::Services::QueryRetrieveModel::PatientRootFind;
using Ko::Dicom::Services::QueryRetrieveModel::StudyRootFind;
namespace vr = ko::dicom::vr;

// Keeps the responses and errors of one job for checks after it ends. Nothing guards the vectors,
// so read them once Run has returned.
class Events final : public Ko::Object<Events, Ko::Dicom::Services::IQueryEvents> {
public:
    void OnMatch(Ko::Dicom::Services::IQuery*, Ko::Dicom::IDataset* response) override
    {
        // Both values are pushed in the same call, so statuses[i] and counts[i] describe the same
        // response.
        statuses.push_back(assoc_test::Us(response, 0x00000900));
        counts.push_back(assoc_test::Us(response, 0x00000850));
    }
    void OnQueryError(Ko::Dicom::Services::IQuery*, Ko::Dicom::IDataset*, Ko::IError* error) override
    {
        // A null error is kept as 0 instead of being skipped, so errors.empty() still proves that
        // no error was reported.
        errors.push_back(error ? error->GetCode() : 0);
    }
    std::vector<int> statuses;
    std::vector<int> counts;
    std::vector<HRESULT> errors;
};

// What one job left behind. The result starts as E_FAIL so that a run that never happened cannot
// pass for a success; category and code stay 0 when no error was recorded.
struct QueryRun {
    HRESULT result = E_FAIL;
    LONG state = 0;
    UINT errorCategory = 0;
    HRESULT errorCode = 0;
    // A multiset, because the order of matches does not matter but a match delivered twice must
    // show up.
    std::multiset<std::string> matches;
    Ko::Handle<Events> events;
};

// Runs one identifier as a whole job and gathers its outcome. The keys serve twice: they form the
// identifier, and they choose which elements of each match go into its text, so both sides of a
// comparison must be given the same keys. Failed checks here do not stop the run.
QueryRun RunQuery(IUnknown* over, std::uint64_t models, const std::vector<Key>& keys)
{
    QueryRun run;
    Ko::Handle<Ko::Dicom::Services::IService> service = NewService(over, Ko::Dicom::Services::IQuery::IID);
    Ko::Handle<Ko::Dicom::Services::IQuery> query = assoc_test::As<Ko::Dicom::Services::IQuery>(service.Get());
    EXPECT_EQ(query->SetModels(models), S_OK);
    query->SetReader(ReaderOf({Identifier(keys)}).Get());
    Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
    EXPECT_EQ(Ko_CreateDicomDataWriter(nullptr, writer.ReleaseAndGetAddressOf()), S_OK);
    query->SetWriter(writer.Get());
    run.events = Adopted(new Events());
    // Advise comes before Run so that the first response is already seen.
    assoc_test::As<Ko::IEventSource>(query.Get())->Advise(static_cast<Ko::Dicom::Services::IQueryEvents*>(run.events.Get()));
    run.result = query->Run();
    run.state = query->GetState();
    // A default-constructed Ko::Error picks up the recorded error. It is read before the SetModels
    // call below, which fails on purpose and could otherwise disturb what is read here.
    if (Ko::Error error; error.Get()) {
        run.errorCategory = error->GetCategory();
        run.errorCode = error->GetCode();
    }
    for (const auto& match : Written(writer.Get()))
        run.matches.insert(MatchText(*match.Get(), keys));
    // A job runs once; its models are fixed once it ran.
    EXPECT_EQ(query->SetModels(StudyRootFind), static_cast<HRESULT>(0x8007139F));
    return run;
}

// The reference answer: findscu sends the same keys and its -X option stores each response as a
// file. The model is the findscu option that fits the model set of our own query: -P patient root,
// -S study root, -W worklist.
std::multiset<std::string> FindscuMatches(int port, const char* called, const char* model,
                                          const std::vector<Key>& keys)
{
    // A new folder for each call keeps answers of an earlier query out of the result. It is
    // removed on return, after FolderMatches has read it.
    qm::test::TempFolder answers{"qm-findscu"};
    std::vector<std::string> argv{"findscu", model, "-X", "-aet", "KOTEST", "-aec", called};
    for (const std::string& a : KeyArguments(keys))
        argv.push_back(a);
    argv.push_back("127.0.0.1");
    argv.push_back(std::to_string(port));
    // The last argument makes the answer folder the place where findscu runs, since -X writes
    // there.
    const auto ran = qm::test::RunCommand(argv, {}, std::chrono::seconds(60), answers.path().c_str());
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    return FolderMatches(answers.path(), keys);
}

// One archive serves the whole suite. The tests only query it, so none changes what the next one
// finds.
class QueryArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without DCMTK both pointers stay null; SetUp then deals with the missing peer before it
        // looks at the archive, and deleting null at the end does nothing.
        if (!HaveDcmtk())
            return;
        s_sources = new qm::test::TempFolder("qm-query-src");
        std::vector<fs::path> files;
        // Two patients; the first with two studies of two series each.
        files.push_back(MakeImage(s_sources->path(), "Ames^Ann", 1, 1, 1));
        // The numbers are study, series and image. Ames has study 1 with series 1 (images 1 and 2)
        // and series 2 (image 3), and study 2 with image 4; Bolt has study 3 with images 5 and 6.
        // The expected counts below depend on this layout, so a file added here can change them.
        files.push_back(MakeImage(s_sources->path(), "Ames^Ann", 1, 1, 2));
        files.push_back(MakeImage(s_sources->path(), "Ames^Ann", 1, 2, 3));
        files.push_back(MakeImage(s_sources->path(), "Ames^Ann", 2, 1, 4));
        files.push_back(MakeImage(s_sources->path(), "Bolt^Ben", 3, 1, 5));
        files.push_back(MakeImage(s_sources->path(), "Bolt^Ben", 3, 1, 6));
        s_archive = new Archive(files, {});
    }
    static void TearDownTestSuite()
    {
        // The archive goes before the folder its images came from.
        delete s_archive;
        delete s_sources;
        s_archive = nullptr;
        s_sources = nullptr;
    }
    void SetUp() override
    {
        QM_REQUIRE_PEER(HaveDcmtk(), "DCMTK's dcmqrscp, storescu, findscu and dump2dcm");
        // The null test must come first. A failed ASSERT in SetUp keeps the test body from
        // running, so the bodies may use s_archive unchecked.
        ASSERT_TRUE(s_archive && s_archive->Running());
    }

    static inline qm::test::TempFolder* s_sources = nullptr;
    static inline Archive* s_archive = nullptr;
};

// Each case is checked against a fixed count as well as against findscu, because two empty answers
// would also be equal.
TEST_F(QueryArchive, EveryLevelGivesFindscusMatches)
{
    struct Case {
        const char* name;
        std::uint64_t models;
        const char* findscuModel;
        // An empty value matches anything and asks for the element to be returned; a filled one
        // narrows the search.
        std::vector<Key> keys;
        std::size_t expected;
    };
    // The image case names series 1 of study 1 by the suffix \".1\", so it finds images 1 and 2
    // but not image 3, which is in series 2. \"Bo*\" leaves Bolt alone of the two patients, and
    // the made-up study UID checks that finding nothing still completes the job.
    const Case cases[] = {
        {"patients", PatientRootFind, "-P",
         {{0x00080052, vr::CS, "PATIENT"}, {0x00100010, vr::PN, ""}, {0x00100020, vr::LO, ""}}, 2},
        {"patients by a wildcard name", PatientRootFind, "-P",
         {{0x00080052, vr::CS, "PATIENT"}, {0x00100010, vr::PN, "Bo*"}, {0x00100020, vr::LO, ""}}, 1},
        {"studies of a patient", StudyRootFind, "-S",
         {{0x00080052, vr::CS, "STUDY"}, {0x00100020, vr::LO, "ID-Ames"}, {0x0020000D, vr::UI, ""},
          {0x00080020, vr::DA, ""}}, 2},
        {"series of a study", StudyRootFind, "-S",
         {{0x00080052, vr::CS, "SERIES"}, {0x0020000D, vr::UI, StudyUid(1)}, {0x0020000E, vr::UI, ""},
          {0x00080060, vr::CS, ""}}, 2},
        {"images of a study", StudyRootFind, "-S",
         {{0x00080052, vr::CS, "IMAGE"}, {0x0020000D, vr::UI, StudyUid(1)}, {0x0020000E, vr::UI, StudyUid(1) + ".1"},
          {0x00080018, vr::UI, ""}, {0x00200013, vr::IS, ""}}, 2},
        {"no study matches", StudyRootFind, "-S",
         {{0x00080052, vr::CS, "STUDY"}, {0x0020000D, vr::UI, "1.2.3.4.5.6.7"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ko::Dicom::Association association = AssociationTo(s_archive->Port());
        const QueryRun ours = RunQuery(association.Get(), c.models, c.keys);
        EXPECT_EQ(ours.result, S_OK);
        EXPECT_EQ(ours.state, Ko::JobCompleted);
        EXPECT_EQ(ours.matches.size(), c.expected);
        EXPECT_EQ(ours.matches, FindscuMatches(s_archive->Port(), "QRSCP", c.findscuModel, c.keys));
        // Every match, then the final response carrying how many there were.
        std::vector<int> statuses(c.expected, 0xFF00);
        // 0xFF00 is the pending status that comes with a match and 0 is success. Two matches give
        // {0xFF00, 0xFF00, 0}; no match gives just {0}.
        statuses.push_back(0);
        EXPECT_EQ(ours.events->statuses, statuses);
        EXPECT_EQ(ours.events->counts.back(), static_cast<int>(c.expected));
        EXPECT_TRUE(ours.events->errors.empty());
    }
}

// A model the archive does not offer: nothing accepted, the job fails.
TEST_F(QueryArchive, NoAcceptedModelFailsTheJob)
{
    Ko::Dicom::Association association = AssociationTo(s_archive->Port());
    const QueryRun run = RunQuery(association.Get(), ModalityWorklistFind, {{0x00100010, vr::PN, ""}});
    EXPECT_TRUE(FAILED(run.result));
    EXPECT_EQ(run.state, Ko::JobFailed);
    EXPECT_EQ(run.errorCategory, static_cast<UINT>(Ko::ErrorCategoryDicom));
    // Run may fail with any failure code; the exact reason is checked on the recorded error
    // instead.
    EXPECT_EQ(run.errorCode, 15);
}

// Several identifiers in one job, over a definition of the archive.
TEST_F(QueryArchive, ADefinitionRunsSeveralIdentifiers)
{
    // Here the service is made over a server definition, not over an association the test has set
    // up, so address and both AE titles come from these properties.
    Ko::PropertySet definition("Archive");
    definition.SetValue("Uri", Ko::Variant(("dicom://127.0.0.1:" + std::to_string(s_archive->Port())).c_str()));
    definition.SetValue("Called", Ko::Variant("QRSCP"));
    definition.SetValue("Calling", Ko::Variant("KOTEST"));
    Ko::Handle<Ko::Dicom::Services::IServer> server;
    ASSERT_EQ(Ko_CreateDicomServer(definition.Get(), server.ReleaseAndGetAddressOf()), S_OK);
    // The job is used through IService alone, so no model set is given, and the identifiers name
    // no model either.
    Ko::Handle<Ko::Dicom::Services::IService> service = NewService(server.Get(), Ko::Dicom::Services::IQuery::IID);
    // The first identifier finds study 3 and the second studies 1 and 2, so one writer must end up
    // with three matches from one Run.
    const std::vector<Key> first = {{0x00080052, vr::CS, "STUDY"}, {0x00100020, vr::LO, "ID-Bolt"}, {0x0020000D, vr::UI, ""}};
    const std::vector<Key> second = {{0x00080052, vr::CS, "STUDY"}, {0x00100020, vr::LO, "ID-Ames"}, {0x0020000D, vr::UI, ""}};
    service->SetReader(ReaderOf({Identifier(first), Identifier(second)}).Get());
    Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
    ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, writer.ReleaseAndGetAddressOf()), S_OK);
    service->SetWriter(writer.Get());
    EXPECT_EQ(service->Run(), S_OK);
    EXPECT_EQ(service->GetState(), Ko::JobCompleted);
    // A multiset again: a study written twice would make the comparison fail.
    std::multiset<std::string> studies;
    for (const auto& match : Written(writer.Get()))
        studies.insert(Text(*match.Get(), 0x0020000D));
    EXPECT_EQ(studies, (std::multiset<std::string>{StudyUid(1), StudyUid(2), StudyUid(3)}));
}

// Worklist files made with dump2dcm, served by wlmscpfs.
TEST(QueryWorklist, GivesFindscusMatches)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("wlmscpfs") && qm::test::HavePeer("dump2dcm") && qm::test::HavePeer("findscu"),
                    "DCMTK's wlmscpfs, dump2dcm and findscu");
    qm::test::TempFolder lists{"qm-worklist"};
    // wlmscpfs looks for worklists in the subfolder named like the called AE title, so this name
    // must equal the title used for the associations below.
    const fs::path folder = lists.path() / "WLSCP";
    fs::create_directories(folder);
    // wlmscpfs expects a file of this name in each worklist folder and does not serve the folder
    // without it.
    std::ofstream(folder / "lockfile") << "";
    // Name, patient ID, accession number and modality of each item.
    const char* patients[][4] = {{"Ames^Ann", "WL1", "ACC1", "CR"}, {"Bolt^Ben", "WL2", "ACC2", "DX"},
                                 {"Cole^Cid", "WL3", "ACC3", "CR"}};
    int n = 0;
    for (const auto& p : patients) {
        ++n;
        // Input for dump2dcm: one worklist item with a single scheduled procedure step. By default
        // wlmscpfs passes over files that lack attributes it requires, so dropping a line here can
        // make an item vanish from the answers.
        const std::string dump = std::string("(0008,0005) CS [ISO_IR 100]\n(0008,0050) SH [") + p[2] +
                                 "]\n(0010,0010) PN [" + p[0] + "]\n(0010,0020) LO [" + p[1] +
                                 "]\n(0010,0030) DA [19700101]\n(0010,0040) CS [F]\n"
                                 "(0020,000d) UI [1.2.826.0.1.3680043.10.1234.92." + std::to_string(n) +
                                 "]\n(0032,1060) LO [Bitewings]\n(0040,1001) SH [RP" + std::to_string(n) +
                                 "]\n(0040,0100) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n"
                                 "(0008,0060) CS [" + p[3] + "]\n(0040,0001) AE [STATION1]\n(0040,0002) DA [20260101]\n"
                                 "(0040,0003) TM [080000]\n(0040,0006) PN [Doc^Tor]\n(0040,0007) LO [Step]\n"
                                 "(0040,0009) SH [SPS" + std::to_string(n) + "]\n(0040,0010) SH [STATION1]\n"
                                 "(0040,0011) SH [ROOM1]\n(fffe,e00d) na (ItemDelimitationItem)\n"
                                 "(fffe,e0dd) na (SequenceDelimitationItem)\n";
        // The text stays outside the served folder; just the converted .wl file goes in.
        const fs::path text = lists.path() / ("wl" + std::to_string(n) + ".txt");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // dump2dcm reads it.
        std::ofstream(text) << dump;
        const auto made = qm::test::RunCommand({"dump2dcm", text.string(), (folder / ("wl" + std::to_string(n) + ".wl")).string()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    int port = 0;
    // The lambda builds the command line for the port it is handed. -dfp takes the parent folder,
    // not WLSCP itself.
    auto wlmscpfs = dicom_test::StartListener(
        [&](int p) { return std::vector<std::string>{"wlmscpfs", "-dfp", lists.path().string(), std::to_string(p)}; }, port);
    ASSERT_TRUE(wlmscpfs);
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::size_t expected;
    };
    // No query level is given, as the worklist model has none. \"Bolt*\" fits one of the three
    // items.
    const Case cases[] = {
        {"every item", {{0x00100010, vr::PN, ""}, {0x00100020, vr::LO, ""}, {0x00080050, vr::SH, ""}}, 3},
        {"one patient", {{0x00100010, vr::PN, "Bolt*"}, {0x00100020, vr::LO, ""}, {0x00080050, vr::SH, ""}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ko::Dicom::Association association = AssociationTo(port, "WLSCP");
        const QueryRun ours = RunQuery(association.Get(), ModalityWorklistFind, c.keys);
        EXPECT_EQ(ours.result, S_OK) << wlmscpfs->Output();
        EXPECT_EQ(ours.state, Ko::JobCompleted);
        EXPECT_EQ(ours.matches.size(), c.expected);
        EXPECT_EQ(ours.matches, FindscuMatches(port, "WLSCP", "-W", c.keys));
    }
}

// The model each request uses and the level it is sent with.
TEST(FindRequest, PicksTheModelAndFitsTheLevel)
{
    // Needs no peer: BuildFindRequest is called directly and its dataset inspected.
    struct Case {
        const char* name;
        // A set of bits, as the cases show: 0x1 patient root, 0x8 study root, 0x40 patient/study
        // only, 0x1000 worklist. 0x9 is therefore both roots.
        std::uint64_t models;
        const char* namedClass;  // the identifier's (0000,0002), or null
        const char* level;       // the identifier's (0008,0052), or null
        const char* sentClass;   // empty: none
        const char* sentLevel;   // empty: none
    };
    // A level the model lacks is replaced: \"frame\" becomes IMAGE, PATIENT under study root
    // becomes STUDY, and IMAGE under patient/study only becomes PATIENT. A class named by the
    // identifier wins only if its bit is in the set: with 0x9 study root is taken, with 0x1 the
    // request falls back to patient root. With no model the level is left as given.
    const Case cases[] = {
        {"frame under study root", 0x8, nullptr, "frame", "1.2.840.10008.5.1.4.1.2.2.1", "IMAGE"},
        {"patient under study root", 0x8, nullptr, "PATIENT", "1.2.840.10008.5.1.4.1.2.2.1", "STUDY"},
        {"no level under patient root", 0x1, nullptr, nullptr, "1.2.840.10008.5.1.4.1.2.1.1", "PATIENT"},
        {"series kept under patient root", 0x1, nullptr, "SERIES", "1.2.840.10008.5.1.4.1.2.1.1", "SERIES"},
        {"image under patient/study only", 0x40, nullptr, "IMAGE", "1.2.840.10008.5.1.4.1.2.3.1", "PATIENT"},
        {"no level under the worklist", 0x1000, nullptr, nullptr, "1.2.840.10008.5.1.4.31", ""},
        {"both roots: patient root first", 0x9, nullptr, "STUDY", "1.2.840.10008.5.1.4.1.2.1.1", "STUDY"},
        {"both roots: study root named", 0x9, "1.2.840.10008.5.1.4.1.2.2.1", "STUDY", "1.2.840.10008.5.1.4.1.2.2.1", "STUDY"},
        {"a named model outside the set", 0x1, "1.2.840.10008.5.1.4.1.2.2.1", "STUDY", "1.2.840.10008.5.1.4.1.2.1.1", "STUDY"},
        {"no model at all", 0, nullptr, "STUDY", "", "STUDY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Key> keys = {{0x00100010, vr::PN, "A*"}};
        // Null leaves the element out altogether, which is a different input from an element with
        // an empty value.
        if (c.namedClass)
            keys.push_back({0x00000002, vr::UI, c.namedClass});
        if (c.level)
            keys.push_back({0x00080052, vr::CS, c.level});
        const auto request = Vu::Dicom::Services::BuildFindRequest(*Identifier(keys).Get(), c.models);
        EXPECT_EQ(Text(*request.Get(), 0x00000002), c.sentClass);
        // Checks presence apart from the text, so that with no model the element must be missing
        // and not merely empty.
        EXPECT_EQ(request->FindElement(0x00000002) != nullptr, *c.sentClass != '\0');
        EXPECT_EQ(Text(*request.Get(), 0x00080052), c.sentLevel);
        // In a DICOM command 0x0101 here means that no data set follows; 0 announces the
        // identifier.
        EXPECT_EQ(Vu::Dicom::Services::MessageUs(*request.Get(), 0x00000800), 0);
        // The ordinary matching key must come through unchanged whatever happens to model and
        // level.
        EXPECT_EQ(Text(*request.Get(), 0x00100010), "A*");
    }
}

}  // namespace query_service_tests

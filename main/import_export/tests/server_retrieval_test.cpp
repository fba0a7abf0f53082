// Retrieval from DICOM servers through the installed seam: DCMTK's dcmqrscp
// on 127.0.0.1 holding a study stored by storescu (a CR, a DX and ten
// single-frame CT slices), by C-GET and by C-MOVE, the results compared with
// the stored files by pydicom; the scripted peer for a retrieve that fails
// after sending one image; and the processing of returned datasets itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "../../dicom_client/tests/peer_support.h"
#include "Ko/DicomFile.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "import_export_interface/forwarded_image_purge_list.h"
#include "import_export_interface/image_retrieval.h"
#include "import_export/install.h"
#include "import_export/returned_images.h"
#include "import_export_test_support.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "utility/last_error.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Sends one generated study through each stage of retrieval: over the network by
// RetrieveFromDICOMServer, one level lower by DicomRetrieveData, and without a network by
// ProcessReturnedImages. StoredStudy writes the files, an archive process serves them, and the
// retrieved wrappers are compared by UID, by frame count and, for the whole study, by an outside
// script. The fixture installs the retrieval seam before each test and removes it afterwards.
// Message boxes land in the shared boxes list, so loops clear it before each call. The UID
// constants build on one another and must stay in this order, since they are initialised from top
// to bottom.
const std::string kStudy = "1.2.826.0.1.3680043.10.1234.61.7";
const std::string kCr = kStudy + ".1.1";
const std::string kDx = kStudy + ".2.1";
const std::string kVolume = kStudy + ".3.1.1.1";  // the first slice's UID with ".1.1"
const char* const kPython = "/usr/bin/python3";

bool HavePeers()
{
    // The tools are looked for first, so Python is only run for the pydicom check once it is known
    // to be there.
    for (const char* tool : {"dcmqrscp", "storescu", kPython})
        if (!HavePeer(tool))
            return false;
    return RunCommand({kPython, "-c", "import pydicom"}).exitCode == 0;
}

// The study's files, written by pydicom.
struct StoredStudy {
    // The files live only as long as this object, so a StoredStudy must outlive every use of its
    // paths.
    TempFolder folder{"qm-retrieve-study"};
    std::vector<fs::path> files;
    // The slice count covers the CT series only: the default of ten, with the CR and the DX, makes
    // twelve files.
    explicit StoredStudy(int slices = 10)
    {
        const auto written = RunCommand({kPython, QM_TEST_DATA_DIR "/write_retrieve_study.py", folder.path().string(),
                                         kStudy, std::to_string(slices)});
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // writer is recorded and construction goes on.
        EXPECT_EQ(written.exitCode, 0) << written.output;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            files.push_back(entry.path());
        // Directory iteration has no fixed order; sorting makes the order of the files and of
        // Datasets() repeatable.
        std::sort(files.begin(), files.end());
    }
    // Reads the files anew on each call, in the sorted order of their paths.
    std::vector<Ko::Dicom::Dataset> Datasets() const
    {
        std::vector<Ko::Dicom::Dataset> datasets;
        for (const fs::path& file : files)
            datasets.emplace_back(Ko::Path(file.c_str()));
        return datasets;
    }
};

// Gathers the SOP Instance UIDs (0008,0018). Being a set, it hides duplicates: an image returned
// twice looks the same as one returned once.
std::set<std::string> Uids(const CKoDicomImageWrapperList& images)
{
    std::set<std::string> uids;
    for (INT_PTR i = 0; i < images.GetCount(); ++i)
        uids.insert(GetDicomString(*images[i], 0x00080018).GetString());
    return uids;
}

// Gives the Number of Frames (0028,0008), or -1 when no image has that UID. Text that is no number
// gives 0, so the two cases stay apart.
int64_t Frames(const CKoDicomImageWrapperList& images, const std::string& uid)
{
    CKoDicomImageWrapper* wrapper = images.FindBySopInstanceUid(uid.c_str());
    return wrapper ? std::atoll(GetDicomString(*wrapper, 0x00280008).GetString()) : -1;
}

// pydicom's verdict on the retrieved images against the stored files.
std::string Compare(const StoredStudy& stored, const CKoDicomImageWrapperList& images)
{
    TempFolder out{"qm-retrieved"};
    for (INT_PTR i = 0; i < images.GetCount(); ++i) {
        // Numbered names keep the images apart even if two carry the same UID.
        const fs::path file = out / ("r" + std::to_string(i) + ".dcm");
        Ko::Dicom::Dataset dataset = *images[i];
        EXPECT_EQ(Ko_WriteDicomFile(dataset.Get(), Ko::Path(file.c_str()).Get()), 0) << file;
    }
    // The script has to run before this function returns, because the folder of retrieved files is
    // removed with its TempFolder. Its output goes back to the caller, which looks for the counts
    // in it.
    const auto compared =
        RunCommand({kPython, QM_TEST_DATA_DIR "/compare_retrieved.py", stored.folder.path().string(), out.path().string()});
    EXPECT_EQ(compared.exitCode, 0) << compared.output;
    return compared.output;
}

class ServerRetrievalTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        ImportExportTest::SetUp();
        // Puts the real retrieval behind RetrieveFromDICOMServer, which the tests call.
        qm::import_export::InstallImportExport();
    }
    void TearDown() override
    {
        // Both seams are global, so they are emptied here; otherwise the installed objects would
        // stay in place for whatever test runs next.
        InstallImageRetrieval(nullptr);
        InstallForwardedImagePurgeList(nullptr);
        ImportExportTest::TearDown();
    }
};

// Runs five requests twice, by C-GET and then by C-MOVE, and expects the same images from both.
TEST_F(ServerRetrievalTest, LevelsByGetAndByMoveGiveTheStoredImagesWithTheSlicesAsOneVolume)
{
    QM_REQUIRE_PEER(HavePeers(), "dcmqrscp, storescu and pydicom");
    StoredStudy stored;
    ASSERT_EQ(stored.files.size(), 12u);
    // With C-MOVE the server opens a second connection to the client, so the port is chosen before
    // the archive starts. The archive's table and the client entry below must name the same one.
    const int clientPort = FreeLoopbackPort();
    // The -d output lists the identifiers received, which the log check at the end depends on.
    client_test::Archive archive(stored.files, {{"QMTEST", clientPort}}, "-d");
    ASSERT_TRUE(archive.Running());
    // The level is not passed to the retrieve. It only labels the trace, because the retrieve
    // works the level out from which UIDs are filled in.
    struct Case {
        const char* level;
        std::string series, sop;
        std::set<std::string> uids;
    };
    const Case cases[] = {
        {"STUDY", "", "", {kCr, kDx, kVolume}},
        {"SERIES", kStudy + ".3", "", {kVolume}},
        {"SERIES", kStudy + ".1", "", {kCr}},
        {"IMAGE", kStudy + ".2", kDx, {kDx}},
        // A SOP Instance UID without its series cannot name an image: the
        // study level takes it.
        {"STUDY", "", kDx, {kCr, kDx, kVolume}},
    };
    for (const bool moveOnly : {false, true}) {
        // A fresh entry for each pass, to which the second pass alone adds MoveOnly.
        CKoDicomServerEntry server = client_test::ServerAt(archive.Port(), "QRSCP", "QMTEST");
        server.m_clientPort = static_cast<uint32_t>(clientPort);
        if (moveOnly)
            server.m_options |= CKoDicomServerEntry::MoveOnly;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(moveOnly ? "C-MOVE " : "C-GET ") + c.level + " " + c.series + " " + c.sop);
            boxes.clear();
            CKoDicomImageWrapperList images;
            const BOOL retrieved = RetrieveFromDICOMServer(kStudy.c_str(), c.series.c_str(), c.sop.c_str(), "",
                                                           images, server, FALSE, TRUE, FALSE, TRUE);
            EXPECT_TRUE(retrieved) << OSPLastError.GetString() << "\n" << archive.Output();
            EXPECT_EQ(Uids(images), c.uids);
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            // Ten slices must come back as one image of ten frames, not as ten images.
            if (c.uids.count(kVolume)) {
                EXPECT_EQ(Frames(images, kVolume), 10);
            }
            // Only a whole-study result, with its three UIDs, can be held against all the stored
            // files; a series or a single image would lack some of them.
            if (c.uids.size() == 3) {
                const std::string verdict = Compare(stored, images);
                // The two equal images are the CR and the DX; the ten slices are judged
                // separately, as the volume of series 3.
                EXPECT_NE(verdict.find("equal 2"), std::string::npos) << verdict;
                EXPECT_NE(verdict.find("volume 10 " + kStudy + ".3"), std::string::npos) << verdict;
                EXPECT_EQ(verdict.find("mismatch"), std::string::npos) << verdict;
            }
        }
    }
    // One log covers all the requests, so this shows that each level was used at least once, not
    // which case used it.
    const std::string log = archive.Output();
    for (const char* level : {"STUDY", "SERIES", "IMAGE"})
        EXPECT_NE(log.find(std::string("(0008,0052) CS [") + level + "]"), std::string::npos) << level << "\n" << log;
}

// Checks what went over the wire, read from the archive's log, rather than what came back.
TEST_F(ServerRetrievalTest, TheIdentifierCarriesTheModalitiesAsTwoValuesAndThePrivateKeyWhenAsked)
{
    QM_REQUIRE_PEER(HavePeers(), "dcmqrscp, storescu and pydicom");
    StoredStudy stored;
    client_test::Archive archive(stored.files, {}, "-d");
    ASSERT_TRUE(archive.Running());
    const CKoDicomServerEntry server = client_test::ServerAt(archive.Port(), "QRSCP", "QMTEST");
    CKoDicomImageWrapperList images;
    // The caller separates modalities with a semicolon, while DICOM separates values with a
    // backslash: "CR;DX" must arrive as CR\DX in both (0008,0060) and (0008,0061).
    RetrieveFromDICOMServer(kStudy.c_str(), "", "", "CR;DX", images, server, FALSE, TRUE, FALSE, TRUE);
    const std::string log = archive.Output();
    EXPECT_NE(log.find("(0008,0060) CS [CR\\DX]"), std::string::npos) << log;
    EXPECT_NE(log.find("(0008,0061) CS [CR\\DX]"), std::string::npos) << log;
    // The key must be absent here, so the log is taken before the second retrieve, which adds it
    // to the same output.
    EXPECT_EQ(log.find("(c000,000e)"), std::string::npos) << log;

    CKoDicomImageWrapperList more;
    // The first flag after the server is now TRUE, and that is what asks for the private key.
    RetrieveFromDICOMServer(kStudy.c_str(), "", "", "", more, server, TRUE, TRUE, FALSE, FALSE);
    EXPECT_NE(archive.Output().find("(c000,000e) SL 1"), std::string::npos) << archive.Output();
}

TEST_F(ServerRetrievalTest, NothingReturnedAndAServerThatCannotBeReached)
{
    QM_REQUIRE_PEER(HavePeers(), "dcmqrscp, storescu and pydicom");
    StoredStudy stored;
    client_test::Archive archive(stored.files);
    ASSERT_TRUE(archive.Running());
    const CKoDicomServerEntry server = client_test::ServerAt(archive.Port(), "QRSCP", "QMTEST");
    CKoDicomImageWrapperList images;
    // The server answers but holds no such study. That counts as a failure with a message of its
    // own, apart from the connection error below.
    EXPECT_FALSE(RetrieveFromDICOMServer("1.2.826.0.1.3680043.10.1234.61.999", "", "", "", images, server, FALSE,
                                         TRUE, FALSE, TRUE));
    EXPECT_EQ(images.GetCount(), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Unable To Process Images: No images were returned from the query"});

    // Nobody listens there: the reason follows the fixed text, or nothing
    // is shown when errors are not to be.
    const CKoDicomServerEntry closed = client_test::ServerAt(FreeLoopbackPort(), "QRSCP", "QMTEST");
    for (const BOOL showErrors : {TRUE, FALSE}) {
        boxes.clear();
        EXPECT_FALSE(RetrieveFromDICOMServer(kStudy.c_str(), "", "", "", images, closed, FALSE, TRUE, FALSE, showErrors));
        // The reason is kept in OSPLastError even when no box is shown, so a quiet caller can
        // still read it.
        EXPECT_FALSE(OSPLastError.IsEmpty());
        if (showErrors) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "Server Communcation Error: The images could not be received.\n\n" +
                                    std::string(OSPLastError.GetString()));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

// Checks the same failure at two levels: the retrieve as a whole succeeds because an image came,
// while the run beneath it reports that it failed.
TEST_F(ServerRetrievalTest, ARetrieveThatFailsAfterOneImageKeepsThatImage)
{
    QM_REQUIRE_PEER(HavePeer(kPython), "python3");
    int port = 0;
    auto peer = client_test::StartScriptedPeer("get-one-then-fail", port);
    ASSERT_TRUE(peer);
    const CKoDicomServerEntry server = client_test::ServerAt(port, "SCP", "QMTEST");
    CKoDicomImageWrapperList images;
    // TRUE in spite of the failing status, and without a box: one image in hand is enough.
    EXPECT_TRUE(RetrieveFromDICOMServer("1.2.826.0.1.3680043.10.1234.66", "", "", "", images, server, FALSE, TRUE,
                                        FALSE, TRUE))
        << peer->Output();
    EXPECT_EQ(Uids(images), std::set<std::string>{"1.2.826.0.1.3680043.10.1234.66.1.1"});
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The peer logs its answer after sending it, so the log may trail the retrieve.
    EXPECT_TRUE(peer->Expect("answer 0x8001")) << peer->Output();

    // The run itself reports the failure: the image is kept only because it came.
    auto second = client_test::StartScriptedPeer("get-one-then-fail", port);
    ASSERT_TRUE(second);
    Ko::Dicom::Dataset identifier;
    // The lower call takes a ready identifier, so level and study UID are filled in by hand here.
    SetDicomString(identifier, 0x00080052, "STUDY", TRUE);
    SetDicomString(identifier, 0x0020000D, "1.2.826.0.1.3680043.10.1234.66", TRUE);
    std::vector<Ko::Dicom::Dataset> results;
    // The second peer has set port again, so the earlier server entry cannot be reused.
    const CKoDicomServerEntry again = client_test::ServerAt(port, "SCP", "QMTEST");
    // The status is a failure, yet the dataset received before it stays in results.
    EXPECT_EQ(DicomRetrieveData(&again, identifier, results, nullptr, nullptr, 0), kServiceFailed);
    EXPECT_EQ(results.size(), 1u);
}

// The processing of returned datasets, without a network.
TEST_F(ServerRetrievalTest, ReturnedDatasetsBecomeWrappersWithTheCtSeriesAssembled)
{
    QM_REQUIRE_PEER(HavePeers(), "pydicom");
    // Both studies use the same UIDs in separate folders; they differ only in having ten or nine
    // slices.
    StoredStudy ten(10);
    StoredStudy nine(9);
    struct Case {
        const char* name;
        std::vector<Ko::Dicom::Dataset> results;
        BOOL answer;
        std::set<std::string> uids;
        std::vector<std::string> boxes;
    };
    // Nine slices are refused and ten accepted, so these two cases sit on either side of the
    // limit. The text names the study and series UIDs of the slices removed.
    const std::string tooFew = "One or More Errors From Single-Frame CT Processing: Single-frame CT image error.  We "
                               "only found 9 frames for CT(" + kStudy + ", " + kStudy +
                               ".3) which is not enough frames for a CT.  These single-frame CT images have been "
                               "removed.";
    const std::string none = "Unable To Process Images: No images were returned from the query";
    // Keeps only the CT datasets by Modality (0008,0060). Once the nine slices are dropped nothing
    // remains, so the message about no images follows the first one and the answer turns FALSE.
    std::vector<Ko::Dicom::Dataset> nineSlicesOnly;
    for (const Ko::Dicom::Dataset& d : nine.Datasets())
        if (GetDicomString(d, 0x00080060) == "CT")
            nineSlicesOnly.push_back(d);
    const Case cases[] = {
        {"ten slices", ten.Datasets(), TRUE, {kCr, kDx, kVolume}, {}},
        {"nine slices", nine.Datasets(), TRUE, {kCr, kDx}, {tooFew}},
        {"nine slices alone", nineSlicesOnly, FALSE, {}, {tooFew, none}},
        {"nothing", {}, FALSE, {}, {none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Switching messages off may change the boxes only: the answer and the images must be the
        // same in both passes over the same datasets.
        for (const BOOL showMessages : {TRUE, FALSE}) {
            boxes.clear();
            CKoDicomImageWrapperList images;
            EXPECT_EQ(qm::import_export::ProcessReturnedImages(c.results, images, showMessages), c.answer);
            EXPECT_EQ(Uids(images), c.uids);
            EXPECT_EQ(boxes, showMessages ? c.boxes : std::vector<std::string>{});
            // The assembled volume must be marked as retrieved too, not just the images passed
            // through as they came.
            for (INT_PTR i = 0; i < images.GetCount(); ++i)
                EXPECT_TRUE(images[i]->retrieved);
        }
    }
}

TEST_F(ServerRetrievalTest, AReturnedImageTheDatabaseHoldsGetsItsFile)
{
    QM_REQUIRE_PEER(HavePeers(), "pydicom");
    StoredStudy stored;
    const std::vector<Ko::Dicom::Dataset> results = stored.Datasets();
    const auto cr = std::find_if(results.begin(), results.end(),
                                 [](const Ko::Dicom::Dataset& d) { return GetDicomString(d, 0x00080018) == kCr.c_str(); });
    // Guards the dereference of cr that follows.
    ASSERT_NE(cr, results.end());
    // The database is given a clone, so that storing it does not touch the dataset still to be
    // processed in results.
    ASSERT_TRUE(theImageDatabase.AddImage(cr->Clone()));
    const CString storedPath = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), kCr.c_str());
    // Makes sure the path compared below belongs to a file that is really there.
    ASSERT_TRUE(fs::exists(storedPath.GetString()));
    CKoDicomImageWrapperList images;
    ASSERT_TRUE(qm::import_export::ProcessReturnedImages(results, images, TRUE));
    EXPECT_STREQ(images.FindBySopInstanceUid(kCr.c_str())->fileName, storedPath);
    // The DX was never added to the database, so its wrapper must not name a file.
    EXPECT_TRUE(images.FindBySopInstanceUid(kDx.c_str())->fileName.IsEmpty());
}

// kVolume is this UID with ".1.1" added, so the two tell a slice kept as it came from an assembled
// volume.
const std::string kFirstSlice = kStudy + ".3.1";

// A command-line query fetches each image by its own UIDs, so a CT slice
// comes alone: the unattended retrieve shows nothing and keeps the slice as
// it came, to be stored under its own UID; an ordinary retrieve with errors
// off shows nothing either (the lone slice cannot make a volume).
TEST_F(ServerRetrievalTest, ALoneCtSliceOfAnUnattendedRetrieveIsKeptAndNothingWaitsForAPerson)
{
    QM_REQUIRE_PEER(HavePeers(), "dcmqrscp, storescu and pydicom");
    StoredStudy stored;
    client_test::Archive archive(stored.files, {}, "-d");
    ASSERT_TRUE(archive.Running());
    const CKoDicomServerEntry server = client_test::ServerAt(archive.Port(), "QRSCP", "QMTEST");

    CKoDicomImageWrapperList images;
    // Names study, series and image, so exactly one slice comes back. An ordinary retrieve would
    // treat it as a series with too few frames.
    EXPECT_TRUE(RetrieveUnattendedFromDICOMServer(kStudy.c_str(), (kStudy + ".3").c_str(), kFirstSlice.c_str(), images,
                                                  server))
        << OSPLastError.GetString() << "\n" << archive.Output();
    // The slice keeps its own UID; kVolume here would mean that it had been assembled.
    EXPECT_EQ(Uids(images), std::set<std::string>{kFirstSlice});
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    CKoDicomImageWrapperList quiet;
    // The return value is left unchecked, since this part is only about no box appearing when
    // errors are off.
    RetrieveFromDICOMServer(kStudy.c_str(), (kStudy + ".3").c_str(), kFirstSlice.c_str(), "", quiet, server, FALSE,
                            TRUE, FALSE, FALSE);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace qm::test

// The one intake: what a request asks is what happens, and a program killed
// (SIGKILL) at any step of a store or a deletion leaves, after the next
// start's repair, either the state before or the state after, never a file
// without its entry, an entry without its file or a queue record of an image
// that is nowhere.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "databases/image_file_saving.h"
#include "databases/image_store.h"
#include "databases/image_store_batch.h"
#include "databases/image_store_notes.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/pixel_holders.h"
#include "dicom_adapters/stamp_images.h"
#include "image_database_fixture.h"
#include "platform/known_folders.h"
#include "testsupport/peer_process.h"
#include "transfer_queue_fixtures.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"

namespace {

using qm::test::Child;
using qm::test::ImageDatabaseTest;
using qm::test::MakeImage;

namespace fs = std::filesystem;

class ImageStoreTest : public ImageDatabaseTest {
protected:
    // Every handle of this process on the folder goes, as when the program ends.
    void CloseAll()
    {
        database.GetLocalImages().Close();
        thePatientsDatabase.Close();
        theToStoreDatabase.Close();
        theFailedStoresDatabase.Close();
    }
    // A new start: the databases opened again and the repair run.
    ImageStoreRepairReport Restart()
    {
        CloseAll();
        EXPECT_TRUE(thePatientsDatabase.OpenPath(folder.File(CKRMDatabasePatients::kFileName).c_str()));
        EXPECT_TRUE(theToStoreDatabase.OpenPath(folder.File(CKRMDatabaseToStore::kFileName).c_str()));
        EXPECT_TRUE(theFailedStoresDatabase.OpenPath(folder.File(CKRMDatabaseFailedStores::kFileName).c_str()));
        EXPECT_TRUE(database.Mount(folder.Path().c_str()));
        return database.FinishInterruptedWork();
    }
    // The child run to the step and killed there; FALSE when it never got there.
    bool KillChildAt(const std::vector<std::string>& arguments)
    {
        CloseAll();
        Child child(arguments);
        if (!child.WaitReady())
            return false;
        child.Kill();
        return true;
    }
    std::string PatientNameOfFile(const std::string& uid)
    {
        const Ko::Dicom::Dataset written{Ko::Path(ImagePath(uid).c_str())};
        return !written ? "" : GetDicomString(written, 0x00100010).GetString();
    }
    std::string PatientNameOfEntry(const std::string& uid)
    {
        _KRMImageRecord record;
        return database.FindImage(uid.c_str(), &record) ? KRMFieldText(record.entry.patientName).GetString() : "";
    }
    // Nothing of an interrupted run is left in the images or the notes folder.
    void ExpectNoLeftovers()
    {
        for (const char* name : {"/Images", "/ImageNotes"}) {
            if (!fs::exists(folder.Path() + name))
                continue;
            for (const auto& item : fs::directory_iterator(folder.Path() + name)) {
                const std::string file = item.path().filename().string();
                EXPECT_EQ(file.find(".INTAKE"), std::string::npos) << file;
                EXPECT_EQ(file.find(".DELETE"), std::string::npos) << file;
                EXPECT_NE(file.rfind(".tmp"), file.size() - 4) << file;
            }
        }
    }
};

struct StepCase {
    const char* step;
    bool newStateExpected;  // the file was written before the kill
};

const StepCase kStoreSteps[] = {
    {image_store_step::kEntry, false}, {image_store_step::kNote, false},    {image_store_step::kFile, false},
    {image_store_step::kStamp, true},  {image_store_step::kRecord, true},   {image_store_step::kPatient, true},
    {image_store_step::kSql, true},    {image_store_step::kQueue, true},    {image_store_step::kDone, true},
};

TEST_F(ImageStoreTest, AKillAtEachStepOfANewImagesStoreIsFinishedOrUndoneAtTheNextStart)
{
    for (const StepCase& c : kStoreSteps) {
        SCOPED_TRACE(c.step);
        const std::string uid = std::string("7.1.") + std::to_string(&c - kStoreSteps);
        // A patient of each image's own: recorded exactly when its image is.
        const std::string patient = "NEW^IMAGE" + std::to_string(&c - kStoreSteps);
        ASSERT_TRUE(KillChildAt({"store", folder.Path(), uid, patient, c.step}));
        const ImageStoreRepairReport report = Restart();
        ExpectNoLeftovers();
        const bool file = fs::exists(ImagePath(uid));
        const bool entry = database.FindImage(uid.c_str(), nullptr);
        EXPECT_EQ(file, c.newStateExpected);
        EXPECT_EQ(entry, c.newStateExpected);
        EXPECT_EQ(theToStoreDatabase.IsImageQueued(uid.c_str()), c.newStateExpected);
        _KRMPatientEntry wanted{};
        SetPatientEntryFields(&wanted, "KILL-1", patient.c_str(), 0, "", "", "", "");
        EXPECT_EQ(thePatientsDatabase.FindPatient(&wanted, nullptr) != -1, c.newStateExpected);
        if (c.newStateExpected) {
            EXPECT_EQ(PatientNameOfEntry(uid), patient);
            EXPECT_EQ(report.intakesFinished, 1);
        }
        // One queue record, however far the killed run had come.
        std::vector<LONG> records;
        EXPECT_EQ(theToStoreDatabase.FindRecordsOfImage(uid.c_str(), records), c.newStateExpected ? 1 : 0);
    }
    // A store that is not killed leaves no note for the start to find.
    Child whole({"store", folder.Path(), "7.1.99", "WHOLE^RUN", "never"});
    CloseAll();
    EXPECT_EQ(whole.Wait(), 0);
    const ImageStoreRepairReport report = Restart();
    EXPECT_EQ(report.intakesFinished + report.intakesUndone, 0);
    EXPECT_TRUE(database.FindImage("7.1.99", nullptr));
}

TEST_F(ImageStoreTest, AKillAtEachStepOfAReStoreLeavesFileAndEntryAgreeing)
{
    for (const StepCase& c : kStoreSteps) {
        SCOPED_TRACE(c.step);
        const std::string uid = std::string("7.2.") + std::to_string(&c - kStoreSteps);
        ASSERT_TRUE(Restart().lines.empty());
        ASSERT_TRUE(database.AddImage(MakeImage(uid, {{0x00100020, "KILL-1"}, {0x00100010, "OLD^NAME"}})));
        ASSERT_TRUE(KillChildAt({"store", folder.Path(), uid, "NEW^NAME", c.step}));
        Restart();
        ExpectNoLeftovers();
        const std::string expected = c.newStateExpected ? "NEW^NAME" : "OLD^NAME";
        EXPECT_EQ(PatientNameOfFile(uid), expected);
        EXPECT_EQ(PatientNameOfEntry(uid), expected);
    }
}

// A run of stores (a View's local copies) under one note: a kill at any
// step of its second image leaves the first stored, the second as a single
// store's kill at that step leaves it, and the third not begun; a kill once
// every image is stored, before the note goes, keeps all three. One queue
// record each, however often the start-up finishes an image. The same for
// the run's stores given at once (StoreImages), whose third image's file is
// written ahead while the second is stored: nothing of it is left. The same
// again for a run that flushes its files and entries together at its end:
// killed before that, every image it had written is finished.
TEST_F(ImageStoreTest, AKillAtEachStepOfARunOfStoresKeepsTheImagesStoredBeforeItAndFinishesOrUndoesTheOneItStopped)
{
    std::vector<StepCase> cases(std::begin(kStoreSteps), std::end(kStoreSteps));
    cases.push_back({image_store_step::kRunDone, true});
    const struct {
        const char* command;
        const char* uids;
    } runs[] = {{"store-run", "7.7."}, {"store-images", "7.10."}, {"store-run-at-end", "7.12."}};
    for (const auto& way : runs) {
        SCOPED_TRACE(way.command);
        for (const StepCase& c : cases) {
            SCOPED_TRACE(c.step);
            const std::string run = std::string(way.uids) + std::to_string(&c - cases.data());
            const bool afterAll = std::string(c.step) == image_store_step::kRunDone;
            ASSERT_TRUE(KillChildAt({way.command, folder.Path(), run, "3", c.step, "2"}));
            ASSERT_EQ(fs::is_empty(folder.File("ImageNotes")), false);
            const ImageStoreRepairReport report = Restart();
            ExpectNoLeftovers();
            const bool expected[] = {true, c.newStateExpected, afterAll};
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(i + 1);
                const std::string uid = run + "." + std::to_string(i + 1);
                EXPECT_EQ(fs::exists(ImagePath(uid)), expected[i]);
                EXPECT_EQ(database.FindImage(uid.c_str(), nullptr) != FALSE, expected[i]);
                std::vector<LONG> records;
                EXPECT_EQ(theToStoreDatabase.FindRecordsOfImage(uid.c_str(), records), expected[i] ? 1 : 0);
                if (expected[i]) {
                    EXPECT_EQ(PatientNameOfEntry(uid), "RUN^IMAGE");
                }
            }
            // The images the note listed: the first, the second from its note
            // step on, and the third when the run was done.
            EXPECT_EQ(report.intakesFinished, 1 + (c.newStateExpected ? 1 : 0) + (afterAll ? 1 : 0));
        }
        // A run that is not killed leaves no note for the start to find.
        const std::string whole = std::string(way.uids) + "99";
        Child child({way.command, folder.Path(), whole, "3", "never", "0"});
        CloseAll();
        EXPECT_EQ(child.Wait(), 0);
        const ImageStoreRepairReport report = Restart();
        EXPECT_EQ(report.intakesFinished + report.intakesUndone, 0);
        for (const char* n : {".1", ".2", ".3"})
            EXPECT_TRUE(database.FindImage((whole + n).c_str(), nullptr)) << whole << n;
    }
}

// A run that flushes at its end has entered each image before its file is
// durable: a power loss before the end can leave an entry whose new file
// never reached the disk (missing, or as long as it was when it was made,
// empty). The start-up finishes the run's images whose files are whole and
// removes such an entry with what is left of its file; an image the run
// did not reach keeps none.
TEST_F(ImageStoreTest, AnEntryWhoseNewFileARunThatFlushesAtItsEndLostIsRemovedAtTheNextStart)
{
    ASSERT_TRUE(KillChildAt({"store-run-at-end", folder.Path(), "7.13", "3", image_store_step::kRunDone, "0"}));
    // As the power loss leaves them: the second file empty, the third gone.
    fs::resize_file(ImagePath("7.13.2"), 0);
    fs::remove(ImagePath("7.13.3"));
    const ImageStoreRepairReport report = Restart();
    ExpectNoLeftovers();
    EXPECT_EQ(report.intakesFinished, 1);
    EXPECT_EQ(report.intakesUndone, 2);
    EXPECT_TRUE(database.FindImage("7.13.1", nullptr));
    EXPECT_TRUE(fs::exists(ImagePath("7.13.1")));
    for (const char* uid : {"7.13.2", "7.13.3"}) {
        SCOPED_TRACE(uid);
        EXPECT_FALSE(database.FindImage(uid, nullptr));
        EXPECT_FALSE(fs::exists(ImagePath(uid)));
        EXPECT_FALSE(fs::exists(GetStampImagePath(ImagePath(uid).c_str()).GetString()));
        EXPECT_FALSE(theToStoreDatabase.IsImageQueued(uid));
    }
}

// The patients of a run's images are recorded as by single stores: one
// patient's images after the first add nothing, and an image that names the
// patient otherwise (another patient, or a birth date the record lacks)
// updates the record.
TEST_F(ImageStoreTest, ARunOfStoresRecordsEachPatientItsImagesNameAndWhatALaterImageAdds)
{
    ImageStoreBatch run;
    const std::vector<std::vector<qm::test::Field>> images = {
        {{0x00100020, "RUN-A"}, {0x00100010, "ALPHA^ANN"}},
        {{0x00100020, "RUN-A"}, {0x00100010, "ALPHA^ANN"}},
        {{0x00100020, "RUN-B"}, {0x00100010, "BETA^BOB"}},
        {{0x00100020, "RUN-A"}, {0x00100010, "ALPHA^ANN"}, {0x00100030, "19800102"}},
    };
    for (size_t i = 0; i < images.size(); ++i) {
        ImageStoreRequest request;
        request.dataset = MakeImage("7.9." + std::to_string(i + 1), images[i]);
        request.batch = &run;
        ASSERT_TRUE(database.StoreImage(request).Stored()) << i;
    }
    run.Finish();
    auto patient = [&](const char* id, const char* name) {
        _KRMPatientEntry wanted{};
        SetPatientEntryFields(&wanted, id, name, 0, "", "", "", "");
        _KRMPatientRecord found{};
        return thePatientsDatabase.FindPatient(&wanted, &found) == -1 ? -1.0 : found.entry.birthDate;
    };
    EXPECT_GT(patient("RUN-A", "ALPHA^ANN"), 0.0);  // found, with the birth date of the last image
    EXPECT_EQ(patient("RUN-B", "BETA^BOB"), 0.0);   // found, without one
}

// A patient deleted while a run of stores goes on, by another workstation
// on the same database or by this one, is recorded again by the run's next
// image of that patient: the run leaves the record be only while nothing
// changed the patients database since it last looked.
TEST_F(ImageStoreTest, ARunOfStoresRecordsAPatientAgainThatWasDeletedAfterItsFirstImage)
{
    for (const bool otherWorkstation : {true, false}) {
        SCOPED_TRACE(otherWorkstation ? "another workstation" : "this workstation");
        const std::string id = otherWorkstation ? "RUN-C" : "RUN-D";
        auto patientRecord = [&] {
            _KRMPatientEntry wanted{};
            SetPatientEntryFields(&wanted, id.c_str(), "GAMMA^GIL", 0, "", "", "", "");
            return thePatientsDatabase.FindPatient(&wanted, nullptr);
        };
        ImageStoreBatch run;
        auto store = [&](int image) {
            ImageStoreRequest request;
            request.dataset = MakeImage("7.10." + id + "." + std::to_string(image),
                                        {{0x00100020, id.c_str()}, {0x00100010, "GAMMA^GIL"}});
            request.batch = &run;
            return database.StoreImage(request).Stored();
        };
        ASSERT_TRUE(store(1));
        const LONG recorded = patientRecord();
        ASSERT_NE(recorded, -1);
        if (otherWorkstation) {
            CKRMDatabasePatients other;
            ASSERT_TRUE(other.OpenPath(thePatientsDatabase.GetPath()));
            ASSERT_TRUE(other.DeletePatient(recorded));
            other.Close();
        } else {
            ASSERT_TRUE(thePatientsDatabase.DeletePatient(recorded));
        }
        ASSERT_EQ(patientRecord(), -1);
        ASSERT_TRUE(store(2));
        EXPECT_NE(patientRecord(), -1);
        // And left be again once recorded: the third image changes nothing.
        uint32_t before = 0, after = 0;
        ASSERT_TRUE(thePatientsDatabase.ReadChangeCounter(before));
        ASSERT_TRUE(store(3));
        ASSERT_TRUE(store(4));
        ASSERT_TRUE(thePatientsDatabase.ReadChangeCounter(after));
        EXPECT_EQ(after, before);
        run.Finish();
    }
}

// A run's note as a start-up finds it: each whole line of a usable image is
// finished or undone; a line cut short by the kill, or naming a file outside
// the images folder, is passed over; the note goes.
TEST_F(ImageStoreTest, ARunsNoteIsReadLineByLineAndALineCutShortOrNamingAnotherFolderIsPassedOver)
{
    // A file without its entry, as a kill before the entry step leaves it.
    ASSERT_TRUE(database.AddImage(MakeImage("7.8.1", {{0x00100020, "NOTE-1"}})));
    fs::copy_file(ImagePath("7.8.1"), folder.File("kept.DIC"));
    ASSERT_TRUE(database.DeleteImage("7.8.1", FALSE));
    fs::rename(folder.File("kept.DIC"), ImagePath("7.8.1"));
    const std::string outside = folder.File("7.8.9.DIC");
    std::ofstream(outside) << "not an image";
    fs::create_directories(folder.File("ImageNotes"));
    const std::string note = folder.File("ImageNotes/run-1-1-1.INTAKE");
    std::ofstream(note) << "process=1\ncomputer=elsewhere-but-dead\nforwarding=0\nrecycle=0\n"
                        << "image=7.8.1\nimage=7.8.2\nimage=../7.8.9\nimage=7.8.3";
    // Old enough to be a dead run's on any computer.
    fs::last_write_time(note, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const ImageStoreRepairReport report = Restart();
    EXPECT_EQ(report.intakesFinished, 1);  // 7.8.1 from its file
    EXPECT_EQ(report.intakesUndone, 1);    // 7.8.2: no file
    EXPECT_TRUE(database.FindImage("7.8.1", nullptr));
    EXPECT_FALSE(database.FindImage("7.8.3", nullptr));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(note));
}

struct DeleteCase {
    const char* step;
    bool deletedExpected;  // the entry was gone before the kill
};

TEST_F(ImageStoreTest, AnEntryWhoseFlushRidesOnTheNextStoreKeepsItsNoteUntilThenAndAPowerLossIsRepaired)
{
    auto note = [&](const char* uid) { return fs::exists(folder.File(std::string("ImageNotes/") + uid + ".INTAKE")); };
    const bool carried = database.GetLocalImages().CanCarryFlushes() != FALSE;
    ASSERT_TRUE(database.AddImage(MakeImage("7.6.1", {{0x00100020, "RIDE-1"}})));
    EXPECT_EQ(note("7.6.1"), carried);
    // The records as they stood before the second store, as a power loss
    // right after it would leave them when its entry had not reached the
    // disk yet.
    const std::string records = KRMDatabaseFilePath(folder.Path().c_str()).GetString();
    const std::string before = folder.File("records-before");
    fs::copy_file(records, before);
    ASSERT_TRUE(database.AddImage(MakeImage("7.6.2", {{0x00100020, "RIDE-1"}})));
    // The second file's flush carried the first entry: its note went.
    EXPECT_FALSE(note("7.6.1"));
    EXPECT_EQ(note("7.6.2"), carried);
    if (carried) {
        // A copy of the folder with the second entry lost: the next start
        // enters it again from its file, as its note asks.
        const std::string lost = folder.File("after-power-loss");
        fs::create_directories(lost);
        for (const auto& item : fs::directory_iterator(folder.Path())) {
            const std::string name = item.path().filename().string();
            if (name != "records-before" && name != "after-power-loss")
                fs::copy(item.path(), lost + "/" + name, fs::copy_options::recursive);
        }
        fs::copy_file(before, KRMDatabaseFilePath(lost.c_str()).GetString(), fs::copy_options::overwrite_existing);
        fs::remove(std::string(KRMDatabaseFilePath(lost.c_str()).GetString()) + CDbyteFile::kChangeFileSuffix);
        {
            CKRMDatabase restarted;
            ASSERT_TRUE(restarted.Mount(lost.c_str()));
            EXPECT_TRUE(restarted.FindImage("7.6.1", nullptr));
            EXPECT_FALSE(restarted.FindImage("7.6.2", nullptr));
            const ImageStoreRepairReport report = restarted.FinishInterruptedWork();
            EXPECT_EQ(report.intakesFinished, 1);
            EXPECT_TRUE(restarted.FindImage("7.6.2", nullptr));
            EXPECT_FALSE(fs::exists(lost + "/ImageNotes/7.6.2.INTAKE"));
        }
    }
    // The close flushes the last entry and takes its note.
    CloseAll();
    EXPECT_FALSE(note("7.6.2"));
    const ImageStoreRepairReport report = Restart();
    EXPECT_EQ(report.intakesFinished + report.intakesUndone, 0);
    EXPECT_TRUE(database.FindImage("7.6.1", nullptr));
    EXPECT_TRUE(database.FindImage("7.6.2", nullptr));
}

TEST_F(ImageStoreTest, AKillAtEachStepOfADeletionIsFinishedOrUndoneAtTheNextStart)
{
    const DeleteCase cases[] = {
        {image_store_step::kDeleteNote, false},  {image_store_step::kDeleteRecord, false},
        {image_store_step::kDeleteFile, true},   {image_store_step::kDeleteSql, true},
        {image_store_step::kDeleteQueue, true},  {image_store_step::kDeleteDone, true},
    };
    theConfiguration.m_autoAddToStore = 1;
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.step);
        const std::string uid = std::string("7.3.") + std::to_string(&c - cases);
        ASSERT_TRUE(Restart().lines.empty());
        ASSERT_TRUE(database.AddImage(MakeImage(uid)));
        ASSERT_TRUE(theToStoreDatabase.IsImageQueued(uid.c_str()));
        ASSERT_TRUE(KillChildAt({"delete", folder.Path(), uid, c.step}));
        const ImageStoreRepairReport report = Restart();
        ExpectNoLeftovers();
        EXPECT_EQ(fs::exists(ImagePath(uid)), !c.deletedExpected);
        EXPECT_EQ(database.FindImage(uid.c_str(), nullptr), !c.deletedExpected);
        EXPECT_EQ(theToStoreDatabase.IsImageQueued(uid.c_str()), !c.deletedExpected);
        EXPECT_EQ(report.deletionsFinished, c.deletedExpected ? 1 : 0);
    }
}

TEST_F(ImageStoreTest, QueueRecordsOfImagesThatAreNowhereAreDroppedWithALogLine)
{
    // A logs folder of its own: the repair log keeps its last ten files, and
    // other tests' restarts in the shared one would push this one's out.
    qm::platform::SetDataRootOverride(folder.Path() + "/root");
    theConfiguration.m_autoAddToStore = 1;
    ASSERT_TRUE(database.AddImage(MakeImage("7.4.1")));
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid("7.4.2", "PACS1", nullptr, 0));
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid("7.4.2", "PACS2", nullptr, 0));
    const ImageStoreRepairReport report = Restart();
    EXPECT_EQ(report.queueRecordsDropped, 2);
    EXPECT_FALSE(theToStoreDatabase.IsImageQueued("7.4.2"));
    EXPECT_TRUE(theToStoreDatabase.IsImageQueued("7.4.1"));
    ASSERT_EQ(report.lines.size(), 1u);
    EXPECT_NE(report.lines[0].Find("7.4.2"), -1) << report.lines[0].GetString();
    // The line is in the repair log of the logs folder.
    bool logged = false;
    for (const auto& item : fs::directory_iterator(theConfiguration.GetLogsFolder().GetString())) {
        if (item.path().filename().string().find("ImageDatabaseRepairLOG") == std::string::npos)
            continue;
        std::ifstream in(item.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        logged = logged || text.find("7.4.2") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    qm::platform::SetDataRootOverride(std::string());
}

TEST_F(ImageStoreTest, TheRequestSaysWhereTheImageIsQueuedAndTheResultWhatWasDone)
{
    theConfiguration.m_autoAddToStore = 1;
    qm::test::InstalledServers servers;
    struct Case {
        const char* uid;
        ImageForwarding forwarding;
        std::vector<CString> extra;
        std::vector<std::string> queuedFor;
    } cases[] = {
        {"7.5.1", ImageForwarding::AsConfigured, {}, {"PACS1", "PACS2", "PACS3"}},
        {"7.5.2", ImageForwarding::Never, {}, {}},
        {"7.5.3", ImageForwarding::Never, {"PACS2"}, {"PACS2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        ImageStoreRequest request;
        request.dataset = MakeImage(c.uid, {{0x00100020, "Q1"}});
        request.forwarding = c.forwarding;
        request.extraServers = c.extra;
        const ImageStoreResult result = database.StoreImage(request);
        EXPECT_EQ(result.status, ImageStoreStatus::Added);
        EXPECT_EQ(std::string(result.path.GetString()), ImagePath(c.uid));
        EXPECT_STREQ(result.sopInstanceUid, c.uid);
        EXPECT_STREQ(result.studyInstanceUid, "1.2.3.1");
        EXPECT_STREQ(result.seriesInstanceUid, "1.2.3.1.1");
        EXPECT_TRUE(result.message.IsEmpty());
        std::vector<std::string> queuedFor;
        for (const char* server : {"PACS1", "PACS2", "PACS3", "Refuser"})
            if (theToStoreDatabase.FindRecord(c.uid, server) != -1)
                queuedFor.push_back(server);
        EXPECT_EQ(queuedFor, c.queuedFor);
        // The setting stays as it was.
        EXPECT_EQ(theConfiguration.m_autoAddToStore, 1);
    }
    ImageStoreRequest again;
    again.dataset = MakeImage("7.5.2", {{0x00100020, "Q2"}});
    again.forwarding = ImageForwarding::Never;
    EXPECT_EQ(database.StoreImage(again).status, ImageStoreStatus::Replaced);

    ImageStoreRequest broken;
    broken.dataset = MakeImage("7.5.4");
    broken.dataset.Remove(0x0020000E);
    const ImageStoreResult refused = database.StoreImage(broken);
    EXPECT_EQ(refused.status, ImageStoreStatus::Refused);
    EXPECT_STREQ(refused.message, "Unable to process DICOM image: series instance UID error.");
    EXPECT_FALSE(fs::exists(ImagePath("7.5.4")));
}

// A 12-bit 256 x 256 image, larger than a stamp, with pixels from the seed.
Ko::Dicom::Dataset MakePixelImage(const std::string& sop, int seed)
{
    const Ko::Dicom::Dataset dataset = MakeImage(sop, {{0x00100020, "S1"}, {0x00100010, "STAMP^ANN"},
                                                       {0x00080060, "DX"}, {0x00200011, "1"}});
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.1", TRUE);
    constexpr UINT kSide = 256;
    const Ko::Dicom::Image image =
        CreateDatasetImage(dataset, kExplicitVrLittleEndianUid, kSide, kSide, Ko::Gray16, 96, 96);
    std::vector<uint8_t> bytes(static_cast<size_t>(kSide) * kSide * 2);
    for (size_t at = 0; at < bytes.size() / 2; ++at) {
        const auto v = static_cast<uint16_t>((at * 7 + static_cast<size_t>(seed) * 13) & 0xFFF);
        bytes[at * 2] = static_cast<uint8_t>(v & 0xFF);
        bytes[at * 2 + 1] = static_cast<uint8_t>(v >> 8);
    }
    EXPECT_TRUE(image.SetFrame(0, CreateBitmapFromPixels(kSide, kSide, Ko::Gray16, 96, 96, bytes.data(), bytes.size())));
    return dataset;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An image stored again, as a correction or a second receipt rewrites it,
// gets the stamp its new dataset draws, byte for byte, whether its pixels
// stayed (the stored stamp is then carried over with the new attributes) or
// not, and whatever attribute changed.
TEST_F(ImageStoreTest, AReStoredImagesStampIsTheOneItsNewDatasetDraws)
{
    struct Case {
        const char* what;
        std::function<Ko::Dicom::Dataset(const Ko::Dicom::Dataset& stored, const std::string& uid)> change;
    } cases[] = {
        {"the same dataset again", [](const Ko::Dicom::Dataset& stored, const std::string&) { return stored; }},
        {"moved to another study and series",
         [](const Ko::Dicom::Dataset& stored, const std::string&) {
             SetDicomString(stored, 0x0020000D, "1.2.3.9", TRUE);
             SetDicomString(stored, 0x0020000E, "1.2.3.9.1", TRUE);
             SetDicomString(stored, 0x00200011, "4", TRUE);
             SetDicomString(stored, 0x00100010, "STAMP^BETTY", TRUE);
             return stored;
         }},
        {"an attribute added, one emptied, one removed",
         [](const Ko::Dicom::Dataset& stored, const std::string&) {
             SetDicomString(stored, 0x00081030, "Bitewings", TRUE);
             SetDicomString(stored, 0x00100010, "", TRUE);
             stored.Remove(0x00080060);
             return stored;
         }},
        {"an attribute the stamp sets itself",
         [](const Ko::Dicom::Dataset& stored, const std::string&) {
             SetDicomString(stored, 0x00080008, "DERIVED\\SECONDARY", TRUE);
             return stored;
         }},
        {"other pixels",
         [](const Ko::Dicom::Dataset&, const std::string& uid) { return MakePixelImage(uid, 5); }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string uid = "7.7." + std::to_string(++number);
        ImageStoreRequest first;
        first.dataset = MakePixelImage(uid, number);
        ASSERT_EQ(database.StoreImage(first).status, ImageStoreStatus::Added);
        const std::string stamp = GetStampImagePath(ImagePath(uid).c_str()).GetString();
        ASSERT_TRUE(fs::exists(stamp));

        ImageStoreRequest again;
        again.dataset = c.change(Ko::Dicom::Dataset{Ko::Path(ImagePath(uid).c_str())}, uid);
        ASSERT_EQ(database.StoreImage(again).status, ImageStoreStatus::Replaced);
        const std::string drawn = folder.File("drawn-" + uid + ".STAMP");
        ASSERT_TRUE(SaveStampImage(again.dataset, drawn.c_str(), 192));
        const std::string stored = FileBytes(stamp);
        EXPECT_FALSE(stored.empty());
        EXPECT_TRUE(stored == FileBytes(drawn));
    }
}

// A dataset read from the stored file, changed, and stored back after
// another store replaced that file in between: its stamp is still the one
// its own dataset draws, not the stamp of the other store's version with
// this one's changes laid over it.
TEST_F(ImageStoreTest, AReStoredImagesStampFollowsItsDatasetAlsoWhenTheFileWasReplacedSinceItWasRead)
{
    const std::string uid = "7.7.40";
    ImageStoreRequest first;
    first.dataset = MakePixelImage(uid, 40);
    ASSERT_EQ(database.StoreImage(first).status, ImageStoreStatus::Added);
    const Ko::Dicom::Dataset ours{Ko::Path(ImagePath(uid).c_str())};
    ASSERT_TRUE(!!ours);

    ImageStoreRequest other;
    other.dataset = Ko::Dicom::Dataset{Ko::Path(ImagePath(uid).c_str())};
    SetDicomString(other.dataset, 0x00100010, "OTHER^WRITER", TRUE);
    SetDicomString(other.dataset, 0x0008103E, "Written between", TRUE);
    ASSERT_EQ(database.StoreImage(other).status, ImageStoreStatus::Replaced);

    SetDicomString(ours, 0x0020000D, "1.2.3.41", TRUE);
    ImageStoreRequest again;
    again.dataset = ours;
    ASSERT_EQ(database.StoreImage(again).status, ImageStoreStatus::Replaced);
    const std::string drawn = folder.File("drawn-" + uid + ".STAMP");
    ASSERT_TRUE(SaveStampImage(ours, drawn.c_str(), 192));
    const std::string stored = FileBytes(GetStampImagePath(ImagePath(uid).c_str()).GetString());
    EXPECT_FALSE(stored.empty());
    EXPECT_TRUE(stored == FileBytes(drawn));
}

// The stores of a run given to StoreImages at once (each prepared, its
// file and stamp written ahead without names, while the one before it is
// stored) leave every file, stamp and entry byte for byte as the same
// stores one after the other leave them in a database of their own, with
// the same results: re-stores that keep the pixels (the stamp carried over)
// or change them, an image stored twice in a row, a new image, an image
// without pixels, and requests refused between them; and nothing else in
// the images folder.
TEST_F(ImageStoreTest, ARunGivenAtOnceStoresWhatTheSameStoresOneAfterTheOtherStore)
{
    qm::test::DatabaseFolder otherFolder;
    CKRMDatabase other;
    ASSERT_TRUE(other.Mount(otherFolder.Path().c_str()));
    const std::vector<std::string> kept = {"7.9.1", "7.9.2", "7.9.3", "7.9.4"};
    auto fill = [&](CKRMDatabase& into) {
        for (size_t i = 0; i < kept.size(); ++i) {
            ImageStoreRequest first;
            first.dataset = i == 3 ? MakeImage(kept[i], {{0x00100010, "BARE^IMAGE"}})
                                   : MakePixelImage(kept[i], static_cast<int>(i) + 1);
            ASSERT_EQ(into.StoreImage(first).status, ImageStoreStatus::Added);
        }
    };
    fill(database);
    fill(other);
    // The run's requests, each dataset read from the database's own file as
    // a correction reads it.
    auto requestsOf = [&](CKRMDatabase& of, ImageStoreBatch& run) {
        auto stored = [&](const std::string& uid) {
            return Ko::Dicom::Dataset{Ko::Path(CKRMDatabase::GetImageFilePath(of.GetLocalImages(), uid.c_str()))};
        };
        std::vector<ImageStoreRequest> requests(9);
        requests[0].dataset = stored("7.9.1");
        SetDicomString(requests[0].dataset, 0x0020000D, "1.2.3.9", TRUE);
        SetDicomString(requests[0].dataset, 0x0020000E, "1.2.3.9.1", TRUE);
        SetDicomString(requests[0].dataset, 0x00100010, "MOVED^ONCE", TRUE);
        requests[1].dataset = stored("7.9.1");
        SetDicomString(requests[1].dataset, 0x00100010, "MOVED^TWICE", TRUE);
        requests[2].dataset = MakeImage("7.9.8");
        requests[2].mode = ImageStoreMode::ReplaceOnly;  // not stored: refused
        requests[3].dataset = stored("7.9.2");
        requests[4].dataset = MakePixelImage("7.9.5", 50);  // new
        requests[5].dataset = MakePixelImage("7.9.3", 60);  // other pixels
        // requests[6] has no dataset
        requests[7].dataset = stored("7.9.4");
        SetDicomString(requests[7].dataset, 0x00081030, "Bare again", TRUE);
        requests[8].dataset = stored("7.9.2");
        SetDicomString(requests[8].dataset, 0x00200011, "7", TRUE);
        for (ImageStoreRequest& request : requests)
            request.batch = &run;
        return requests;
    };
    std::vector<ImageStoreResult> atOnce;
    {
        ImageStoreBatch run;
        std::vector<size_t> announced;
        atOnce = database.StoreImages(requestsOf(database, run), [&](size_t n) { announced.push_back(n); });
        run.Finish();
        EXPECT_EQ(announced, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    }
    std::vector<ImageStoreResult> oneByOne;
    {
        ImageStoreBatch run;
        for (const ImageStoreRequest& request : requestsOf(other, run))
            oneByOne.push_back(other.StoreImage(request));
        run.Finish();
    }
    ASSERT_EQ(atOnce.size(), oneByOne.size());
    for (size_t n = 0; n < atOnce.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(atOnce[n].status, oneByOne[n].status);
        EXPECT_EQ(atOnce[n].fileWritten, oneByOne[n].fileWritten);
        EXPECT_STREQ(atOnce[n].sopInstanceUid, oneByOne[n].sopInstanceUid);
        EXPECT_STREQ(atOnce[n].studyInstanceUid, oneByOne[n].studyInstanceUid);
    }
    EXPECT_EQ(atOnce[1].status, ImageStoreStatus::Replaced);
    EXPECT_EQ(atOnce[2].status, ImageStoreStatus::Refused);
    EXPECT_EQ(atOnce[4].status, ImageStoreStatus::Added);
    EXPECT_EQ(atOnce[6].status, ImageStoreStatus::Refused);
    for (const char* uid : {"7.9.1", "7.9.2", "7.9.3", "7.9.4", "7.9.5"}) {
        SCOPED_TRACE(uid);
        const std::string ours = ImagePath(uid);
        const std::string theirs = CKRMDatabase::GetImageFilePath(other.GetLocalImages(), uid).GetString();
        EXPECT_FALSE(FileBytes(ours).empty());
        EXPECT_TRUE(FileBytes(ours) == FileBytes(theirs));
        const std::string stamp = GetStampImagePath(ours.c_str()).GetString();
        EXPECT_EQ(fs::exists(stamp), std::string(uid) != "7.9.4");
        EXPECT_TRUE(FileBytes(stamp) == FileBytes(GetStampImagePath(theirs.c_str()).GetString()));
        _KRMImageRecord a{}, b{};
        ASSERT_TRUE(database.FindImage(uid, &a));
        ASSERT_TRUE(other.FindImage(uid, &b));
        EXPECT_EQ(std::memcmp(&a.entry, &b.entry, sizeof a.entry), 0);
    }
    _KRMImageRecord moved{};
    ASSERT_TRUE(database.FindImage("7.9.1", &moved));
    EXPECT_EQ(KRMFieldText(moved.entry.patientName), "MOVED^TWICE");
    EXPECT_FALSE(database.FindImage("7.9.8", nullptr));
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder.File("Images")))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"7.9.1.DIC", "7.9.1.STAMP", "7.9.2.DIC", "7.9.2.STAMP",
                                               "7.9.3.DIC", "7.9.3.STAMP", "7.9.4.DIC", "7.9.5.DIC",
                                               "7.9.5.STAMP"}));
}

TEST_F(ImageStoreTest, ARunStoppedBetweenTheFileAndItsStampGetsTheNewFilesStampAtTheNextStart)
{
    const std::string uid = "7.8.1";
    ImageStoreRequest first;
    first.dataset = MakePixelImage(uid, 1);
    ASSERT_EQ(database.StoreImage(first).status, ImageStoreStatus::Added);
    const std::string stamp = GetStampImagePath(ImagePath(uid).c_str()).GetString();
    ASSERT_TRUE(fs::exists(stamp));
    CloseAll();
    // What a run stopped after writing the new file leaves: its note, the
    // new file and the old stamp.
    const Ko::Dicom::Dataset newer = MakePixelImage(uid, 2);
    ASSERT_TRUE(WriteImageStoreNote(ImageIntakeNotePath(ImageStoreNotesFolder(folder.Path().c_str()), uid.c_str()),
                                    MakeImageStoreNote()));
    ASSERT_TRUE(KRMSaveImageDataset(newer, ImagePath(uid).c_str()));
    const ImageStoreRepairReport report = Restart();
    EXPECT_EQ(report.intakesFinished, 1);
    const std::string drawn = folder.File("drawn.STAMP");
    ASSERT_TRUE(SaveStampImage(newer, drawn.c_str(), 192));
    EXPECT_FALSE(FileBytes(stamp).empty());
    EXPECT_TRUE(FileBytes(stamp) == FileBytes(drawn));
}

// A store whose work is done keeps its note as the process's spare, and the
// next store's note is written into that file instead of a new one; the
// start-up takes no spare for a note and removes those of this computer's
// processes that have ended, leaving another computer's alone.
TEST_F(ImageStoreTest, FinishedNotesAreReusedAndTheSparesOfEndedProcessesGoAtTheNextStart)
{
    const std::string notes = folder.File("ImageNotes");
    const std::string computer = OSPGetComputerName(FALSE).GetString();
    const std::string own = notes + "/" + std::to_string(getpid()) + "@" + computer + ".SPARE";
    auto noteFiles = [&] {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(notes))
            names.push_back(item.path().filename().string());
        return names;
    };
    const bool carried = database.GetLocalImages().CanCarryFlushes() != FALSE;
    ASSERT_TRUE(database.AddImage(MakeImage("7.9.1", {{0x00100020, "SPARE-1"}})));
    if (!carried) {
        EXPECT_EQ(noteFiles(), std::vector<std::string>{fs::path(own).filename().string()});
        struct stat first {};
        ASSERT_EQ(stat(own.c_str(), &first), 0);
        ASSERT_TRUE(database.AddImage(MakeImage("7.9.2", {{0x00100020, "SPARE-1"}})));
        struct stat second {};
        ASSERT_EQ(stat(own.c_str(), &second), 0);
        EXPECT_EQ(second.st_ino, first.st_ino);
        EXPECT_EQ(noteFiles().size(), 1u);
    }

    // A process that has ended, and its spare holding what a note holds.
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    int status = 0;
    ASSERT_EQ(waitpid(ended, &status, 0), ended);
    const std::string dead = notes + "/" + std::to_string(ended) + "@" + computer + ".SPARE";
    const std::string elsewhere = notes + "/" + std::to_string(ended) + "@another-" + computer + ".SPARE";
    for (const std::string& path : {dead, elsewhere}) {
        std::ofstream(path) << "process=" << ended << "\ncomputer=" << computer << "\nforwarding=1\nrecycle=0\n";
    }
    const ImageStoreRepairReport report = Restart();
    EXPECT_EQ(report.intakesFinished, 0);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(elsewhere));
    if (!carried) {
        EXPECT_TRUE(fs::exists(own));
    }
    // The stores themselves stand.
    _KRMImageRecord record;
    EXPECT_TRUE(database.FindImage("7.9.1", &record));
    EXPECT_TRUE(fs::exists(ImagePath("7.9.1")));
    EXPECT_TRUE(carried || database.FindImage("7.9.2", &record));
}

TEST_F(ImageStoreTest, AClosedDatabaseFailsTheStoreWithoutAWindow)
{
    database.GetLocalImages().Close();
    ImageStoreRequest request;
    request.dataset = MakeImage("7.6.1");
    const ImageStoreResult result = database.StoreImage(request);
    EXPECT_EQ(result.status, ImageStoreStatus::Failed);
    EXPECT_STREQ(result.message, CKRMDatabaseImages::kOfflineText);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(fs::exists(ImagePath("7.6.1")));
}

}  // namespace

// Every seed of the notes fuzz target runs through the repair cleanly.
TEST(ImageStoreNotesFuzzCorpus, EverySeedRunsCleanly)
{
    std::vector<std::string> argv{QM_NOTES_FUZZ_REPLAY};
    for (const auto& seed : fs::directory_iterator(std::string(QM_FUZZ_CORPUS) + "/fuzz_image_store_notes"))
        argv.push_back(seed.path().string());
    ASSERT_GT(argv.size(), 1u);
    const auto result = qm::test::RunCommand(argv);
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

// The patient information update over a real image database: which images
// it rewrites (read back by pydicom), its status counts, stopping between
// images and the warning of a failed entry update on the user-interface
// thread.
#include "dicom_client/patient_info_update.h"
#include "dicom_client/background_threads.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client_database_fixture.h"
#include "dicom_adapters/patient_codes.h"
#include "databases/image_entry.h"
#include "platform/ole_date_time.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/peer.h"

namespace {

namespace fs = std::filesystem;

// A DATE counts days from 1899-12-30, so adding 365 to the old birth date gives 1971-01-01, the
// value pydicom later reads back as 19710101.
constexpr DATE kOldBirth = 25569.0;  // 1970-01-01
constexpr DATE kNewBirth = 25934.0;  // 1971-01-01

// The worker with its status reports recorded and, when asked, its entry
// updates failing or waiting for the stop.
class ObservedUpdate : public CTHREAD_UpdatePatientInfo {
public:
    using CTHREAD_UpdatePatientInfo::CTHREAD_UpdatePatientInfo;
    // The worker thread calls the overrides below and appends to this class's vectors. Stopping it
    // here, before the members and the derived part are gone, keeps it from running into a
    // half-destroyed object when a test leaves early.
    ~ObservedUpdate() override { Stop(kDestroyStopTimeout); }
    // Both vectors are filled on the worker thread without a lock, so a test reads them after
    // Finish or Stop has ended the thread.
    std::vector<std::string> reports;
    std::vector<std::string> updated;
    // The two flags are plain bools that the worker reads; set them before StartPatientInfoUpdate.
    bool failUpdates = false;
    bool holdFirstUntilStopped = false;
    // Atomic because the test thread polls it while the worker is still held in UpdateEntry.
    std::atomic<bool> reachedFirst{false};

protected:
    void ReportStatus(char* buffer, const char* text) override
    {
        // Recorded first, then passed on, so the base class still handles the caller's status
        // buffer.
        reports.push_back(text);
        CTHREAD_UpdatePatientInfo::ReportStatus(buffer, text);
    }
    BOOL UpdateEntry(const Ko::Dicom::Dataset& dataset) override
    {
        // Noted before the hold and the forced failure, so an update that is delayed or fails is
        // still listed.
        updated.push_back(GetDicomString(dataset, 0x00080018).str());
        // exchange returns the previous value: false on the first call, which waits, and true on
        // later calls, which pass straight through.
        if (holdFirstUntilStopped && !reachedFirst.exchange(true)) {
            // Ends when the stop event is signalled, so a test that sets holdFirstUntilStopped has
            // to call Stop. The held update then still goes on to the line below.
            while (WaitForSingleObject(GetStopEvent(), 10) != WAIT_OBJECT_0) {
            }
        }
        // A forced failure skips the base class, so the database entry keeps its old values.
        return failUpdates ? FALSE : CTHREAD_UpdatePatientInfo::UpdateEntry(dataset);
    }
};

class PatientInfoUpdateTest : public client_test::ClientDatabaseTest {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ClientDatabaseTest::SetUp();
        // The walk needs thousands of entries; each add is flushed, which
        // costs nothing in memory.
        std::string pattern = fs::is_directory("/dev/shm") ? "/dev/shm/qm-update-XXXXXX" : "";
        // mkdtemp replaces the XXXXXX in place, which is why it gets the string's own writable
        // buffer. An empty pattern, or a failed mkdtemp, falls back to the base fixture's database
        // folder.
        if (!pattern.empty() && mkdtemp(pattern.data())) {
            images = pattern;
            ASSERT_TRUE(theImageDatabase.Mount(images.c_str()));
        } else {
            images = database.path().string();
        }
    }
    void TearDown() override
    {
        // The image database is closed before its folder is removed and before the base fixture
        // cleans up.
        theImageDatabase.GetLocalImages().Close();
        // True for a path that starts with /dev/shm/, the folder made in SetUp.
        if (images.rfind("/dev/shm/", 0) == 0)
            fs::remove_all(images);
        ClientDatabaseTest::TearDown();
    }
    std::string images;
    // Sex is fixed to M, which the request's "m" has to match. A failed assertion in here leaves
    // this helper but not the calling test.
    void AddImage(const std::string& sop, const char* id, const char* name, DATE birth, const char* species = "")
    {
        Ko::Dicom::Dataset dataset = client_test::MakeDataset(sop);
        SetDicomString(dataset, 0x00100020, id, TRUE);
        SetDicomString(dataset, 0x00100010, name, TRUE);
        SetDicomString(dataset, 0x00100040, "M", TRUE);
        SetDicomDate(dataset, 0x00100030, COleDateTime(birth), TRUE);
        if (*species)
            SetPatientSpecies(dataset, species);
        ASSERT_TRUE(theImageDatabase.AddImage(dataset)) << sop;
    }
    // Entries without files, to make the walk long.
    void AddEntries(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Zeroed first, so the fields not set below are empty. The patient ID OTHER keeps
            // these entries out of the update.
            _KRMImageEntry entry{};
            KRMSetFieldText(entry.sopInstanceUid, ("1.9." + std::to_string(i)).c_str());
            KRMSetFieldText(entry.patientId, "OTHER");
            ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry));
        }
    }
    // Built anew for each start, because the request is handed over as a unique_ptr.
    std::unique_ptr<tagPatientInfoUpdate> Request() const
    {
        auto request = std::make_unique<tagPatientInfoUpdate>();
        request->oldPatientId = "p-7";  // stored as P-7: letter case aside
        request->oldPatientName = "smith^john";
        request->oldSex = "m";
        request->oldBirthDate = kOldBirth;
        request->newPatientId = "Q-8";
        // Two IDs in one text; they arrive in the file as two separate values, 'OLD-1' and
        // 'OLD-2'.
        request->newOtherPatientIds = "OLD-1;OLD-2";
        request->newPatientName = "SMYTHE^JOHN";
        request->newSex = "M";
        request->newBirthDate = kNewBirth;
        return request;
    }
    // Waits for the walk to end by itself, then takes its result.
    static int32_t Finish(CTHREAD_UpdatePatientInfo& worker)
    {
        // The thread is waited for before Stop is called, since an early stop request could cut
        // the walk short. The returned number counts rewritten images; a failed entry update does
        // not lower it.
        EXPECT_EQ(WaitForSingleObject(worker.GetThreadHandle(), 120000), WAIT_OBJECT_0);
        return worker.Stop(1000);
    }
    std::string ImagePath(const std::string& uid) const { return images + "/Images/" + uid + ".DIC"; }
    // A file replaced by another one gets a different inode, so an equal number before and after
    // shows that the image was left in place. Zero means that stat failed.
    static ino_t InodeOf(const std::string& path)
    {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }
    static std::string PydicomRead(const std::string& path)
    {
        // Standard error is merged into the output, so a Python error shows up in the failed
        // comparison. A file without other patient IDs prints an empty list.
        const std::string command = "/usr/bin/python3 -c \"import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); "
                                    "print(d.PatientID, d.PatientName, d.PatientSex, d.PatientBirthDate, "
                                    "list(d.get('OtherPatientIDs', [])))\" " +
                                    path + " 2>&1";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, pipe))
                out += buffer;
            pclose(pipe);
        }
        return out;
    }
};

TEST_F(PatientInfoUpdateTest, WalksEveryImageAndRewritesOnlyTheOldPatient)
{
    AddImage("1.8.1", "P-7", "SMITH^JOHN", kOldBirth);
    AddImage("1.8.2", "P-7", "SMITH^JOHN", kOldBirth + 1);  // another birth date: another patient
    AddImage("1.8.3", "Q-8", "SMYTHE^JOHN", kNewBirth);     // holds the new values already
    // Together with the three images this makes 2500 entries, enough for three status reports: at
    // 1, 1001 and 2001.
    AddEntries(2497);
    // Taken before the worker starts, to be compared after it has ended.
    const ino_t untouched = InodeOf(ImagePath("1.8.3"));

    ObservedUpdate worker(theImageDatabase);
    // The worker writes here while it runs, so the buffer has to outlive the walk that Finish
    // waits for.
    char status[CTHREAD_UpdatePatientInfo::kStatusSize] = {};
    ASSERT_TRUE(worker.StartPatientInfoUpdate(Request(), status));
    EXPECT_EQ(Finish(worker), 1);
    EXPECT_EQ(worker.reports, (std::vector<std::string>{"Patient Info Update - 1 of 2500 files",
                                                         "Patient Info Update - 1001 of 2500 files",
                                                         "Patient Info Update - 2001 of 2500 files"}));
    EXPECT_STREQ(status, "Patient Info Update - 2001 of 2500 files");
    // Image 1.8.2 differs in the birth date alone and 1.8.3 in all the old values, so neither
    // reaches UpdateEntry.
    EXPECT_EQ(worker.updated, (std::vector<std::string>{"1.8.1"}));
    EXPECT_EQ(InodeOf(ImagePath("1.8.3")), untouched);

    _KRMImageRecord record;
    ASSERT_TRUE(theImageDatabase.FindImage("1.8.1", &record));
    EXPECT_STREQ(KRMFieldText(record.entry.patientId), "Q-8");
    EXPECT_STREQ(KRMFieldText(record.entry.patientName), "SMYTHE^JOHN");
    EXPECT_DOUBLE_EQ(record.entry.patientBirthDate, kNewBirth);
    // No scratch file is left beside the images.
    for (const auto& file : fs::directory_iterator(images + "/Images"))
        EXPECT_EQ(file.path().extension(), ".DIC") << file.path();

    // Placed after the database checks, so those run without pydicom too.
    QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0, "pydicom");
    EXPECT_EQ(PydicomRead(ImagePath("1.8.1")), "Q-8 SMYTHE^JOHN M 19710101 ['OLD-1', 'OLD-2']\n");
    // The 15 characters are "P-7", a space, the ten of "SMITH^JOHN" and the space after it.
    EXPECT_EQ(PydicomRead(ImagePath("1.8.2")).substr(0, 15), "P-7 SMITH^JOHN ");
}

TEST_F(PatientInfoUpdateTest, StopsBetweenImages)
{
    AddImage("1.8.1", "P-7", "SMITH^JOHN", kOldBirth);
    AddImage("1.8.2", "P-7", "SMITH^JOHN", kOldBirth);
    ObservedUpdate worker(theImageDatabase);
    worker.holdFirstUntilStopped = true;
    ASSERT_TRUE(worker.StartPatientInfoUpdate(Request()));
    // Waits until the worker is inside the first update; a stop sent earlier might end the walk
    // before any image.
    ASSERT_TRUE(qm::test::RunUntil([&] { return worker.reachedFirst.load(); }, 20000));
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_FALSE(worker.StartPatientInfoUpdate(Request()));  // refused while running
    // Stop signals the event that the held update waits for. A walk cut short returns 0, although
    // the first image went through UpdateEntry.
    EXPECT_EQ(worker.Stop(20000), 0);
    EXPECT_EQ(worker.updated, (std::vector<std::string>{"1.8.1"}));
    _KRMImageRecord record;
    ASSERT_TRUE(theImageDatabase.FindImage("1.8.2", &record));
    EXPECT_STREQ(KRMFieldText(record.entry.patientId), "P-7");
}

TEST_F(PatientInfoUpdateTest, FailedEntryUpdateWarnsOnTheUserInterfaceThread)
{
    AddImage("1.8.1", "P-7", "SMITH^JOHN", kOldBirth);
    const std::thread::id uiThread = std::this_thread::get_id();
    std::thread::id shownOn;
    // The hook captures local variables by reference and notes the thread it is called on.
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        shownOn = std::this_thread::get_id();
        boxes.push_back(request.caption + ": " + request.text);
        return IDOK;
    });
    ObservedUpdate worker(theImageDatabase);
    worker.failUpdates = true;
    ASSERT_TRUE(worker.StartPatientInfoUpdate(Request()));
    EXPECT_EQ(Finish(worker), 1);
    // The worker has ended, but this thread has not yet run its event loop, so the warning is
    // still waiting.
    EXPECT_TRUE(boxes.empty());  // not shown from the worker
    // Running the event loop delivers the warning on this thread.
    ASSERT_TRUE(qm::test::RunUntil([&] { return !boxes.empty(); }, 5000));
    EXPECT_EQ(shownOn, uiThread);
    EXPECT_EQ(boxes[0].rfind("Unable To Update Database Entry: The corresponding database entry could not be "
                             "updated.",
                             0),
              0u)
        << boxes[0];
    // The file was replaced before the entry update failed; the entry is as it was.
    _KRMImageRecord record;
    ASSERT_TRUE(theImageDatabase.FindImage("1.8.1", &record));
    EXPECT_STREQ(KRMFieldText(record.entry.patientId), "P-7");
    EXPECT_EQ(GetDicomString(Ko::Dicom::Dataset(Ko::Path(ImagePath("1.8.1"))), 0x00100020).str(), "Q-8");
}

TEST_F(PatientInfoUpdateTest, WithoutRequestNothingRuns)
{
    ObservedUpdate worker(theImageDatabase);
    EXPECT_FALSE(worker.StartPatientInfoUpdate(nullptr));
    // Run is called directly on the test's thread here; with no request held it returns 0 at once.
    EXPECT_EQ(worker.Run(worker.GetStopEvent(), 0, 0, 0, 0, 0, 0, 0), 0);
}

}  // namespace

namespace {

TEST_F(PatientInfoUpdateTest, TheProgramHolderRunsItAndReportsItsState)
{
    AddImage("1.8.1", "P-7", "SMITH^JOHN", kOldBirth);
    CBackgroundThreads& holder = theBackgroundThreads();
    ASSERT_TRUE(holder.StartPatientInfoUpdate(Request()));
    // The holder outlives this test, so its thread is waited for before the results are read.
    ASSERT_EQ(WaitForSingleObject(holder.UpdatePatientInfo().GetThreadHandle(), 20000), WAIT_OBJECT_0);
    EXPECT_FALSE(holder.IsPatientInfoUpdateRunning());
    // No buffer was passed in; the text comes from the holder itself.
    EXPECT_STREQ(holder.GetPatientInfoUpdateStatus(), "Patient Info Update - 1 of 1 files");
    // Stop still hands out the result of a walk that ended by itself.
    EXPECT_EQ(holder.UpdatePatientInfo().Stop(1000), 1);
    _KRMImageRecord record;
    ASSERT_TRUE(theImageDatabase.FindImage("1.8.1", &record));
    EXPECT_STREQ(KRMFieldText(record.entry.patientId), "Q-8");
}

}  // namespace

// The fall bin against real files: names, the single write, the database
// check before removal, the recovery answered through the message-box hook,
// and copies that survive a kill -9 of the writing process whole or not at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "client_database_fixture.h"
#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "dicom_client/fall_bin.h"
#include "peer_support.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;
using client_test::MakeDataset;

// The helpers read the folder afresh on each call, so a check sees what is on disk at that moment,
// including what a killed child process left there.
class FallBinTest : public client_test::ClientDatabaseTest {
protected:
    fs::path Folder() const { return fs::path(GetFallbinFolder().GetString()); }
    std::set<std::string> Files() const
    {
        // The set sorts the names, so comparisons do not depend on the order of the directory
        // listing. Names without the .DIC ending are included too, so a comparison with Files()
        // also fails on any stray file.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder()))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(FallBinTest, FolderIsTheConfigurationsOwnUnderTheExpandedBase)
{
    const fs::path folder = Folder();
    EXPECT_EQ(folder.parent_path(), root / "Fallbin");
    EXPECT_EQ(folder.filename().string(), theConfiguration.GetConfigurationName().GetString());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(CheckFallbinFolder());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FallBinTest, FileNamesTakeOnlyUidsOfDigitsAndDots)
{
    struct Case {
        std::string uid;
        bool named;
    };
    // The edges of the rule: 64 characters are the longest UID accepted and 65 are refused, a
    // trailing space is refused, and ".." is refused although it holds nothing but dots. The last
    // case contains a single backslash.
    const Case cases[] = {
        {"1.2.840.113619.2.1", true},
        {std::string(64, '1'), true},
        {std::string(65, '1'), false},
        {"", false},
        {"../../etc/passwd", false},
        {"1.2/../../x", false},
        {"..", false},
        {"1.2.3 ", false},
        {"1.2.3\\4", false},
    };
    for (const Case& c : cases) {
        // The test does not create /bin-folder, so the expected names hold without a file on disk.
        // A refused UID leaves no trace in the path; it is replaced as a whole by DICOM.
        const CString path = MakeFallbinFileName("/bin-folder", c.uid.c_str());
        if (c.named)
            EXPECT_EQ(std::string(path.GetString()), "/bin-folder/" + c.uid + ".DIC") << c.uid;
        else
            EXPECT_EQ(std::string(path.GetString()), "/bin-folder/DICOM.DIC") << c.uid;
    }
}

TEST_F(FallBinTest, SavingTwiceWritesOnceAndAnOutsideUidStaysInTheFolder)
{
    const auto dataset = MakeDataset("1.2.3.4.5");
    ASSERT_TRUE(SaveToFallbin(dataset));
    const fs::path file = Folder() / "1.2.3.4.5.DIC";
    ASSERT_TRUE(fs::exists(file));
    // Write time and link count are taken before the second save and compared after it; unchanged
    // values show that the file was left alone.
    const auto written = fs::last_write_time(file);
    const auto inode = fs::hard_link_count(file);
    // Without the pause a second write could fall within the clock's resolution and carry the same
    // time as the first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The second save brings different content under the same UID. The file must still say
    // Doe^Jane afterwards: the first copy wins, and the call reports success without writing.
    SetDicomString(dataset, 0x00100010, "Changed^Name", TRUE);
    EXPECT_TRUE(SaveToFallbin(dataset));
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_EQ(fs::hard_link_count(file), inode);
    EXPECT_EQ(std::string(GetDicomString(Ko::Dicom::Dataset(Ko::Path(file.c_str())), 0x00100010)), "Doe^Jane");

    // Joined to the folder unchecked, this UID would climb two levels, from root/Fallbin/<name> to
    // root/escaped.DIC. The two checks below look there and one level up; the copy must instead be
    // DICOM.DIC in the folder itself.
    EXPECT_TRUE(SaveToFallbin(MakeDataset("../../escaped")));
    EXPECT_FALSE(fs::exists(root / "escaped.DIC"));
    EXPECT_FALSE(fs::exists(Folder().parent_path() / "escaped.DIC"));
    EXPECT_EQ(Files(), (std::set<std::string>{"1.2.3.4.5.DIC", "DICOM.DIC"}));
}

TEST_F(FallBinTest, DatasetsWithoutUidGetDicomThenDicom2)
{
    ASSERT_TRUE(SaveToFallbin(MakeDataset("")));
    // Without a UID there is nothing to tell that two datasets are the same, so the second save
    // must add a numbered file where an equal UID would have skipped the write.
    ASSERT_TRUE(SaveToFallbin(MakeDataset("")));
    EXPECT_EQ(Files(), (std::set<std::string>{"DICOM.DIC", "DICOM_2.DIC"}));
    EXPECT_TRUE(FallbinHasFiles());
}

TEST_F(FallBinTest, CaptureThreadsSavingAtOnceNeverShareAUniqueName)
{
    // 6 threads with 5 saves each make 30 datasets, all without a UID, so they all compete for the
    // DICOM names.
    constexpr int kThreads = 6, kEach = 5;
    std::vector<std::thread> threads;
    std::atomic<int> saved{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const auto dataset = MakeDataset("");
                // The number marks each dataset: thread 0 writes 0 to 4, thread 5 writes 500 to
                // 504, and no two are equal. t is captured by value because the loop goes on
                // changing it while the threads run.
                SetDicomString(dataset, 0x00200013, std::to_string(t * 100 + i).c_str(), TRUE);
                if (SaveToFallbin(dataset))
                    ++saved;
                else
                    ADD_FAILURE() << OSPLastError.GetString();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(saved.load(), kThreads * kEach) << (boxes.empty() ? std::string() : boxes[0]);
    // Counting the numbers read back from the files, not just the successful saves, exposes an
    // overwritten copy: if two threads had picked one name, fewer than 30 distinct numbers would
    // remain.
    std::set<std::string> numbers;
    for (const std::string& name : Files()) {
        const Ko::Dicom::Dataset read(Ko::Path((Folder() / name).c_str()));
        ASSERT_TRUE(!!read) << name;
        numbers.insert(GetDicomString(read, 0x00200013).GetString());
    }
    EXPECT_EQ(numbers.size(), static_cast<size_t>(kThreads * kEach));
}

TEST_F(FallBinTest, RemovingWithoutACopySucceedsAndRemovingDeletesTheCopy)
{
    // Nothing was saved for this UID, and removal still succeeds because the wanted state already
    // holds. The null dataset at the end is the contrast: it must be reported as a failure.
    EXPECT_TRUE(RemoveFromFallbin(MakeDataset("9.9.9"), FALSE, FALSE));
    const auto dataset = MakeDataset("1.5.5");
    ASSERT_TRUE(SaveToFallbin(dataset));
    EXPECT_TRUE(RemoveFromFallbin(dataset, FALSE, TRUE));  // the check is off
    EXPECT_FALSE(fs::exists(Folder() / "1.5.5.DIC"));
    EXPECT_FALSE(RemoveFromFallbin(Ko::Dicom::Dataset(nullptr), FALSE, FALSE));
}

TEST_F(FallBinTest, RedundancyCheckKeepsTheCopyWhenTheDatabaseFileIsEmpty)
{
    // The database check needs both this setting and TRUE as the last argument of
    // RemoveFromFallbin. The test above passes TRUE with the check off, the last call here passes
    // FALSE with it on, and both remove the copy.
    theConfiguration.m_fallBinRedundancyChecks = 1;
    const auto dataset = MakeDataset("1.6.6");
    ASSERT_TRUE(SaveToFallbin(dataset));
    ASSERT_TRUE(theImageDatabase.AddImage(dataset));
    const std::string stored =
        CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), "1.6.6").GetString();
    ASSERT_TRUE(fs::exists(stored));
    // Cutting the file to 0 bytes leaves the database record and the file name in place, so a
    // check for mere existence would pass. The fall bin copy is then the only one with content and
    // must stay.
    fs::resize_file(stored, 0);
    EXPECT_FALSE(RemoveFromFallbin(dataset, FALSE, TRUE));
    EXPECT_TRUE(fs::exists(Folder() / "1.6.6.DIC"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The Image File May Not Have Been Saved Correctly To The Database!!!"), std::string::npos);
    // The escapes are the UTF-8 bytes of the curly quotes around the UID. The literal is split
    // after \x98 because a hex escape takes in every hex digit that follows, and the 1 of the UID
    // is one.
    EXPECT_NE(boxes[0].find("The image \xE2\x80\x98" "1.6.6\xE2\x80\x99 will not be removed"), std::string::npos);

    // Without the database check the same call removes it.
    EXPECT_TRUE(RemoveFromFallbin(dataset, FALSE, FALSE));
    EXPECT_FALSE(fs::exists(Folder() / "1.6.6.DIC"));
}

TEST_F(FallBinTest, RenameMovesTheCopyToTheNewUid)
{
    const auto dataset = MakeDataset("1.7.7");
    ASSERT_TRUE(SaveToFallbin(dataset));
    // Renaming finds the copy by the dataset's UID, which is still 1.7.7 afterwards. That is why
    // the second rename fails, while a new dataset with 1.7.8 finds the renamed file.
    EXPECT_TRUE(RenameInFallbin(dataset, "1.7.8"));
    EXPECT_EQ(Files(), (std::set<std::string>{"1.7.8.DIC"}));
    EXPECT_FALSE(RenameInFallbin(dataset, "1.7.9"));  // its own copy is gone now
    EXPECT_TRUE(RenameInFallbin(MakeDataset("1.7.8"), "../../x"));
    EXPECT_EQ(Files(), (std::set<std::string>{"DICOM.DIC"}));
}

TEST_F(FallBinTest, RecoveryStoresTheReadableCopiesAndCountsTheRest)
{
    ASSERT_TRUE(SaveToFallbin(MakeDataset("1.8.1")));
    ASSERT_TRUE(SaveToFallbin(MakeDataset("1.8.2")));
    // The name is a valid one and only the content is unreadable. The question therefore counts 3
    // files, two are stored and removed, and the last is reported and kept for the next run.
    std::ofstream(Folder() / "1.8.3.DIC") << "not a DICOM file at all";
    answer = IDYES;
    RecoverFallbinImages();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("Fall Bin Images Exist: 3 file(s) exist in the fall bin."), std::string::npos);
    EXPECT_EQ(boxes[1], "Error Saving Files: 1 file(s) could not be processed from the fall bin directory.  These "
                        "files will be processed again the next time the application is run.");
    EXPECT_EQ(Files(), (std::set<std::string>{"1.8.3.DIC"}));
    const auto uids = StoredUids();
    // Compared as sets, so the order in which the recovery took the files does not matter.
    EXPECT_EQ(std::set<std::string>(uids.begin(), uids.end()), (std::set<std::string>{"1.8.1", "1.8.2"}));
}

TEST_F(FallBinTest, RecoveryRecordsTheImageWithItsPatientAndModality)
{
    qm::test::TempFolder logs{"qm-fallbin-audit"};
    theAuditTrail.SetLogFolder(logs.path().c_str());
    theConfiguration.m_enableAuditTrails = 1;
    theConfiguration.m_auditTrailMode = 1;
    Ko::Dicom::Dataset dataset = MakeDataset("1.8.9", "CR");
    // The backslash separates the values of a DICOM element, so this is two other patient IDs; the
    // audit entry is expected to list them with a semicolon between.
    SetDicomString(dataset, 0x00101000, "OLD-7\\OLD-8", TRUE);
    ASSERT_TRUE(SaveToFallbin(dataset));
    answer = IDYES;
    RecoverFallbinImages();
    // The trail is stopped before its files are read, and auditing is switched off again because
    // theConfiguration is shared with the other tests.
    theAuditTrail.Stop();
    theConfiguration.m_enableAuditTrails = 0;
    std::string all;
    // All files of the folder are joined into one text, so the checks depend neither on the log's
    // file name nor on how many files it is spread over.
    for (const auto& entry : std::filesystem::directory_iterator(logs.path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        all += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(all.find("1.8.9; CR"), std::string::npos) << all;
    EXPECT_NE(all.find("P-1"), std::string::npos) << all;
    EXPECT_NE(all.find("OLD-7; OLD-8"), std::string::npos) << all;
}

TEST_F(FallBinTest, DeclinedRecoveryKeepsEverything)
{
    ASSERT_TRUE(SaveToFallbin(MakeDataset("1.9.1")));
    answer = IDNO;
    RecoverFallbinImages();
    // One box means that only the question was shown: files kept because the user declined are not
    // reported as errors.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Files(), (std::set<std::string>{"1.9.1.DIC"}));
    EXPECT_TRUE(StoredUids().empty());
}

// Runs body in a child that ends with SIGKILL (after body, or from the
// parent after killAfter); waits for it.
template <class Body>
void RunKilledChild(Body body, std::chrono::milliseconds killAfter = std::chrono::milliseconds(-1))
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child has to end inside this block, or it would return into the test runner as a second
    // copy of it. SIGKILL cannot be caught, so no destructor runs and no buffer is flushed, nor
    // are the fixture's folders cleaned up under the parent.
    if (child == 0) {
        body();
        kill(getpid(), SIGKILL);
        _exit(0);
    }
    // With the default of -1 the parent only waits and the child kills itself after body; with 0
    // or more the parent kills it at that time, wherever body happens to be.
    if (killAfter.count() >= 0) {
        std::this_thread::sleep_for(killAfter);
        kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that left by _exit, such as after a failed setup of its dataset, was not signalled
    // and fails here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST_F(FallBinTest, ACopySavedBeforeAKillIsRecoveredIntoTheDatabase)
{
    // The child has its own copy of the memory, so the file on disk is all that passes from its
    // save to the parent's recovery.
    RunKilledChild([] { SaveToFallbin(MakeDataset("1.10.1")); });
    ASSERT_TRUE(FallbinHasFiles());
    answer = IDYES;
    RecoverFallbinImages();
    EXPECT_EQ(StoredUids(), (std::vector<std::string>{"1.10.1"}));
    EXPECT_FALSE(FallbinHasFiles());
}

TEST_F(FallBinTest, AKillDuringTheWriteLeavesOnlyWholeCopies)
{
    // A large block of bytes keeps the writes long enough for the kills to land
    // inside them.
    std::vector<uint8_t> pixels(24 << 20);
    // The bytes run 0, 7, 14 and so on to 252, then 3, and repeat only after 256, so a tail that
    // is zero-filled or shifted by a few bytes does not compare equal.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    for (int round = 0; round < 4; ++round) {
        RunKilledChild(
            [&] {
                for (int i = 0;; ++i) {
                    const auto dataset = MakeDataset(i % 2 ? "" : ("2.1." + std::to_string(round) + "." + std::to_string(i)));
                    if (!dataset.GetOrCreate(0xC0000007).SetBytes(pixels.data(), pixels.size()))
                        _exit(3);
                    SaveToFallbin(dataset);
                }
            },
            std::chrono::milliseconds(150 + 90 * round));
    }
    int copies = 0;
    for (const std::string& name : Files()) {
        // A killed write may leave a file under another ending. Only names ending in .DIC count as
        // copies, and those must be whole.
        if (fs::path(name).extension() != ".DIC")
            continue;
        ++copies;
        const Ko::Dicom::Dataset read(Ko::Path((Folder() / name).c_str()));
        ASSERT_TRUE(!!read) << name;
        // The block is the last element: a whole copy ends with all of it.
        const fs::path path = Folder() / name;
        // The size is checked first because seeking back from the end by more than the file holds
        // would fail. The block's 25,165,824 bytes are an even number, so DICOM adds no padding
        // byte after them.
        ASSERT_GE(fs::file_size(path), pixels.size()) << name;
        std::ifstream in(path, std::ios::binary);
        in.seekg(-static_cast<std::streamoff>(pixels.size()), std::ios::end);
        std::vector<uint8_t> tail(pixels.size());
        in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
        EXPECT_TRUE(tail == pixels) << name;
    }
    // Without this the test would pass with an empty folder, having compared nothing.
    EXPECT_GT(copies, 0);
}

}  // namespace

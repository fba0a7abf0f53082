// The purge of forwarded images over a scratch image database and its
// transfer queues: only images a server took and that wait in neither queue
// go; deferral collects; the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "import_export/forwarded_images_purge.h"
#include "import_export/install.h"
#include "import_export_test_support.h"
#include "shell/start_page_tools.h"
#include "utility/last_error.h"

namespace qm::test::forwarded_images_purge_test {
namespace {

namespace fs = std::filesystem;
using qm::import_export::ForwardedImagePurgeList;

// The boxes are matched as one string, title, colon and text, double spaces and spelling included.
// These two constants have to change together with the wording in the purge code.
const std::string kFirst =
    "Purge Images: Are you sure that you want to purge the images that have been forwared to an image server?  "
    "Purging images will delete them from the image database.\n\nAre you sure that you want to do this?";
const std::string kSecond =
    "ARE YOU SURE YOU WANT TO PURGE IMAGES: Are you absolutely sure that you want to delete the forwared images "
    "from the image database?  Purging images will delete them from the image database.\n\nARE YOU SURE THAT YOU "
    "WANT TO DO THIS?";

// Runs a ForwardedImagePurgeList against the scratch database. A test queues the button presses in
// answers, calls the purge and then compares boxes, the messages shown in their order. What really
// happened is read from disk, through Stored and Marks, rather than from the list's own word.
class PurgeTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first so that the option values below are the ones in force when a
        // test starts. Forwarding and purging both have to be on, since either one at 0 makes the
        // purge refuse.
        ImportExportTest::SetUp();
        theConfiguration.m_enableImageForwarding = 1;
        theConfiguration.m_enableImagePurging = 1;
        theConfiguration.m_purgeToRecycleBin = 0;
        theConfiguration.m_enableAuditTrails = 0;
    }
    // The ASSERT leaves just this helper: a failed add is reported, but the calling test runs on.
    void Add(const std::string& uid) { ASSERT_TRUE(theImageDatabase.AddImage(MakeImage(uid))); }
    // Looks for the image file itself, not for a database entry, so a purge that removed the entry
    // but left the file would be caught.
    bool Stored(const std::string& uid) const { return fs::exists(Database() / "Images" / (uid + ".DIC")); }
    // Gives the raw text of the marks file, one UID to a line. A missing file reads as an empty
    // string.
    std::string Marks() const
    {
        std::ifstream in(Database() / qm::import_export::kForwardedMarksFileName);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Made anew for each test. What has to outlive the object lies in the marks file under
    // Database().
    ForwardedImagePurgeList list;
};

TEST_F(PurgeTest, OnlyForwardedImagesInNeitherQueueGo)
{
    // One image for each state that matters: forwarded and settled, forwarded but waiting to be
    // sent, forwarded but listed as failed, and not forwarded at all.
    for (const char* uid : {"1.9.1", "1.9.2", "1.9.3", "1.9.4"})
        Add(uid);
    list.NoteForwarded("1.9.1");  // forwarded, settled
    list.NoteForwarded("1.9.2");  // forwarded, and queued again for a second server
    list.NoteForwarded("1.9.3");  // forwarded, then failed at another server
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid("1.9.2", "SECOND", "", 0));
    ASSERT_TRUE(theFailedStoresDatabase.AddFailure("1.9.3", "THIRD", 0xA700, "out of resources", 1));
    // 1.9.4 was never forwarded (an import with queuing off).
    answers = {IDYES, IDYES, IDOK};
    ASSERT_TRUE(list.PurgeForwardedImages(FALSE)) << OSPLastError.GetString();
    // The total is 1, not 3: the marked images that still wait in a queue are left out before
    // counting, so they do not show up as failures in the report.
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         kFirst, kSecond,
                         "Purge Files: 1 of the 1 files that needed to be purged were removed from the database"}));
    EXPECT_FALSE(Stored("1.9.1"));
    EXPECT_TRUE(Stored("1.9.2"));
    EXPECT_TRUE(Stored("1.9.3"));
    EXPECT_TRUE(Stored("1.9.4"));
    // A purged image loses its mark, while the two held back by a queue keep theirs and stay
    // candidates for a later purge.
    EXPECT_EQ(Marks(), "1.9.2\n1.9.3\n");
    EXPECT_FALSE(list.HasPending());

    boxes.clear();
    // The second run still finds two marks, but both images are still queued, so nothing is left
    // to delete and the report has its own wording.
    answers = {IDYES, IDYES, IDOK};
    ASSERT_TRUE(list.PurgeForwardedImages(FALSE));
    EXPECT_EQ(boxes.back(), "Purge Files: No image files needed to be purged");
}

// An empty database has no first entry to walk from: that is nothing to
// purge, reported as such, not a silent failure.
TEST_F(PurgeTest, AnEmptyDatabaseNeedsNothingPurged)
{
    // Both questions come before the search for images, so two answers are needed even when there
    // is nothing to purge. The third closes the report.
    answers = {IDYES, IDYES, IDOK};
    ASSERT_TRUE(list.PurgeForwardedImages(FALSE)) << OSPLastError.GetString();
    EXPECT_EQ(boxes, (std::vector<std::string>{kFirst, kSecond, "Purge Files: No image files needed to be purged"}));
    boxes.clear();
    // TRUE is the automatic run: it asks nothing and reports nothing, and an empty database still
    // counts as success.
    EXPECT_TRUE(list.PurgeForwardedImages(TRUE));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PurgeTest, RefusalsAndTheirBoxes)
{
    struct Case {
        const char* name;
        int forwarding, purging;
        bool automatic;
        std::deque<int> answers;
        std::string error;
        std::vector<std::string> boxes;
    };
    const std::string options = "The current options do not permit purging of the image database.";
    // The options are tested before the first question, hence no boxes in the first two rows. A No
    // to either question ends the purge with the same error, and the boxes show how far it got.
    const Case cases[] = {
        {"purging off", 1, 0, false, {}, options, {}},
        {"forwarding off", 0, 1, false, {}, options, {}},
        {"No to the first", 1, 1, false, {IDNO}, "The user cancelled the operation", {kFirst}},
        {"No to the second", 1, 1, false, {IDYES, IDNO}, "The user cancelled the operation", {kFirst, kSecond}},
    };
    Add("1.9.5");
    list.NoteForwarded("1.9.5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theConfiguration.m_enableImageForwarding = c.forwarding;
        theConfiguration.m_enableImagePurging = c.purging;
        boxes.clear();
        answers = c.answers;
        EXPECT_FALSE(list.PurgeForwardedImages(c.automatic));
        EXPECT_EQ(OSPLastError.GetString(), c.error);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_TRUE(Stored("1.9.5"));
    }
    // Both options go back on, or the last row's settings could decide the outcome instead of the
    // closed queue. Without the to-store queue nobody can tell which images still wait, so the
    // purge refuses: silently when automatic, with one box otherwise.
    theConfiguration.m_enableImageForwarding = 1;
    theConfiguration.m_enableImagePurging = 1;
    theToStoreDatabase.Close();
    boxes.clear();
    EXPECT_FALSE(list.PurgeForwardedImages(TRUE));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(list.PurgeForwardedImages(FALSE));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Invalid Database Access: Currently there is not valid access", 0), 0u);
}

TEST_F(PurgeTest, DeferredPurgeCollectsAndFlushDeletes)
{
    Add("1.9.6");
    Add("1.9.7");
    Add("1.9.11");  // never forwarded: it stays
    list.NoteForwarded("1.9.6");
    list.NoteForwarded("1.9.7");
    list.SetDeferred(TRUE);
    // Two answers are enough: while deferred, the purge collects the UIDs and shows no report box.
    answers = {IDYES, IDYES};
    ASSERT_TRUE(list.PurgeForwardedImages(FALSE));
    EXPECT_EQ(boxes, (std::vector<std::string>{kFirst, kSecond}));
    EXPECT_TRUE(Stored("1.9.6"));
    EXPECT_EQ(list.Pending(), (std::vector<std::string>{"1.9.6", "1.9.7"}));
    // A second collection adds nothing twice.
    ASSERT_TRUE(list.PurgeForwardedImages(TRUE));
    EXPECT_EQ(list.Pending().size(), 2u);

    // One of them went another way meanwhile: it cannot be purged and stays.
    ASSERT_TRUE(theImageDatabase.DeleteImage("1.9.7", FALSE));
    // Flushing deletes what was collected and ends the deferral. It returns TRUE although one
    // image could not be removed, and that one stays pending.
    ASSERT_TRUE(list.FlushPending(FALSE));
    EXPECT_FALSE(list.IsDeferred());
    EXPECT_FALSE(Stored("1.9.6"));
    EXPECT_EQ(list.Pending(), (std::vector<std::string>{"1.9.7"}));

    boxes.clear();
    answers = {IDYES, IDYES, IDOK};
    ASSERT_TRUE(list.PurgeForwardedImages(FALSE));
    // The mark of 1.9.7 outlived its image, so the next purge counts it as 1 needed and 0 removed.
    EXPECT_EQ(boxes.back(), "Purge Files: WARNING!!! None of the 1 files could be purged");
}

TEST_F(PurgeTest, MarksSurviveARestartAndACutLine)
{
    Add("1.9.8");
    Add("1.9.9");
    list.NoteForwarded("1.9.8");
    // A crash in the middle of an append leaves a line without its end.
    { std::ofstream(Database() / qm::import_export::kForwardedMarksFileName, std::ios::app) << "1.9."; }
    // A second list over the same database folder plays the restarted program: it knows of 1.9.8
    // only through the marks file.
    ForwardedImagePurgeList restarted;
    ASSERT_TRUE(restarted.PurgeForwardedImages(TRUE));
    EXPECT_FALSE(Stored("1.9.8"));
    EXPECT_TRUE(Stored("1.9.9"));
    restarted.NoteForwarded("1.9.9");
    // The cut piece stays a mark of its own. Were the new UID appended straight after it, the file
    // would read "1.9.1.9.9" and the mark of 1.9.9 would be lost.
    EXPECT_EQ(restarted.ForwardedMarks(), (std::set<std::string>{"1.9.", "1.9.9"}));
}

TEST_F(PurgeTest, TheSeamsPurgeOnceInstalled)
{
    Add("1.9.10");
    InstallForwardedImagePurgeList(nullptr);  // other tests installed the program's list
    EXPECT_FALSE(PurgeForwardedImages(TRUE));
    EXPECT_STREQ(OSPLastError.GetString(), kNoPurgeListInstalled);
    qm::import_export::InstallImportExport();
    // From here the free functions and the start page tool work on the installed list, not on the
    // fixture's member.
    NoteForwardedImage("1.9.10");
    answers = {IDYES, IDYES, IDOK};
    ASSERT_TRUE(qm::shell::GetStartPageTools().purgeImages);
    qm::shell::GetStartPageTools().purgeImages(nullptr);
    EXPECT_FALSE(Stored("1.9.10"));
    EXPECT_EQ(boxes.back(), "Purge Files: 1 of the 1 files that needed to be purged were removed from the database");
    EXPECT_FALSE(HasPendingForwardedImagePurge());
    // The installed list and the tool are global, so both are taken out again before the next test
    // runs.
    InstallForwardedImagePurgeList(nullptr);
    qm::shell::GetStartPageTools().purgeImages = nullptr;
}

}  // namespace
}  // namespace qm::test::forwarded_images_purge_test

// Database cleaning in both modes, with the forwarded-only rule and a copy
// that fails part way.
#include <filesystem>

#include "databases/database_cleaning.h"
#include "image_database_fixture.h"
#include "platform/ole_date_time.h"
#include "transfer_queue_fixtures.h"

namespace {

using qm::test::ImageDatabaseTest;
using qm::test::MakeImage;

// CleanDatabase takes no arguments and works on the global image database and configuration. The
// fixture therefore points those globals at its own folders and puts them back afterwards.
class CleaningTest : public ImageDatabaseTest {
protected:
    void SetUp() override
    {
        ImageDatabaseTest::SetUp();
        ASSERT_TRUE(theImageDatabase.Mount(folder.Path().c_str()));
        theConfiguration.m_enableDatabaseClearing = 1;
        theConfiguration.m_databaseClearingText = target.Path().c_str();
        // Option 1 moves the images as plain files and option 2 moves them into a dated database.
        // One is on and the other off; the database mode test swaps them.
        theConfiguration.m_databaseClearingOption1 = 1;
        theConfiguration.m_databaseClearingOption2 = 0;
        // The answer given to the questions cleaning asks, so by default it goes ahead.
        answer = IDYES;
    }
    void TearDown() override
    {
        // The global database lets go of its files before the base class tears down, and the
        // settings are reset so that later tests do not find cleaning switched on.
        theImageDatabase.GetLocalImages().Close();
        theConfiguration.m_enableDatabaseClearing = 0;
        theConfiguration.m_databaseClearingText.Empty();
        ImageDatabaseTest::TearDown();
    }
    void AddImages(std::initializer_list<const char*> uids)
    {
        // A failed check leaves only this helper, not the test that called it; the images after
        // the failed one are then not added.
        for (const char* uid : uids)
            ASSERT_TRUE(theImageDatabase.AddImage(MakeImage(uid)));
    }
    // Walks the main database and gives the UIDs in record order, which is why the tests can
    // compare with a plain list. Images that were moved away no longer appear.
    std::vector<std::string> MainUids()
    {
        std::vector<std::string> uids;
        LONG cursor = -1;
        _KRMImageRecord record;
        if (theImageDatabase.GetFirst(cursor))
            while (theImageDatabase.GetNext(cursor, &record))
                uids.push_back(KRMFieldText(record.entry.sopInstanceUid).GetString());
        return uids;
    }
    std::string DatedFolder() const
    {
        // Built from today's date at each call, so cleaning twice on one day leads to the same
        // folder.
        return target.Path() + "/Database " + COleDateTime::GetCurrentTime().Format("%Y-%m-%d").GetString();
    }
    qm::test::DatabaseFolder target;
};

TEST_F(CleaningTest, FilesModeKeepsQueuedImagesAndStopsAtAFailedCopy)
{
    qm::test::InstalledServers servers;
    AddImages({"1.11.1", "1.11.2", "1.11.3", "1.11.4", "1.11.5", "1.11.6"});
    // Image 2 waits in the forwarding queue and image 3 is among the failed stores. Both count as
    // not yet forwarded and must stay.
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid("1.11.2", "PACS1", nullptr, 0));
    ASSERT_TRUE(theFailedStoresDatabase.AddFailure("1.11.3", "PACS1", 0xA700, "refused", 0));
    // The third image to move cannot be copied: a folder holds its name.
    std::filesystem::create_directories(target.Path() + "/1.11.5.DIC");

    CleanDatabase();
    // Images 1 and 4 were moved, 2 and 3 were passed over, the copy of 5 failed, and 6 was not
    // tried because cleaning stops at the first failure.
    EXPECT_EQ(MainUids(), (std::vector<std::string>{"1.11.2", "1.11.3", "1.11.5", "1.11.6"}));
    for (const char* moved : {"1.11.1", "1.11.4"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(target.Path() + "/" + moved + ".DIC")) << moved;
        EXPECT_FALSE(std::filesystem::exists(ImagePath(moved))) << moved;
    }
    // The source goes only after a good copy, so the image that could not be copied is still
    // there.
    EXPECT_TRUE(std::filesystem::exists(ImagePath("1.11.5")));
    // Checked first because back() on an empty list is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("could not be copied to '" + target.Path() + "/1.11.5.DIC"), std::string::npos)
        << boxes.back();
}

TEST_F(CleaningTest, DatabaseModeAddsToOneDatedDatabasePerDay)
{
    // Switches from the files mode set up by the fixture to the dated database.
    theConfiguration.m_databaseClearingOption1 = 0;
    theConfiguration.m_databaseClearingOption2 = 1;
    AddImages({"1.12.1", "1.12.2"});
    CleanDatabase();
    EXPECT_TRUE(MainUids().empty());
    {
        // Held in a block so that it is closed before the second cleaning opens the same dated
        // database.
        CKRMDatabase dated;
        ASSERT_TRUE(dated.Mount(DatedFolder().c_str()));
        EXPECT_EQ(dated.GetNumberOfRecords(), 2);
        EXPECT_TRUE(std::filesystem::exists(DatedFolder() + "/Images/1.12.1.DIC"));
    }
    AddImages({"1.12.3"});
    CleanDatabase();
    CKRMDatabase dated;
    ASSERT_TRUE(dated.Mount(DatedFolder().c_str()));
    // The two images of the first cleaning and the one of the second: the dated database was added
    // to, not made anew.
    EXPECT_EQ(dated.GetNumberOfRecords(), 3);
    EXPECT_TRUE(dated.FindImage("1.12.3", nullptr));
}

TEST_F(CleaningTest, QuestionsAndNothingToDo)
{
    // For each row, how many boxes must appear and how many images must still be in the main
    // database.
    struct Case {
        const char* what;
        BOOL enabled;
        int answer;
        size_t boxes;
        size_t left;
    } cases[] = {
        {"disabled: nothing shown, nothing moved", FALSE, IDYES, 0, 1},
        {"first question answered No", TRUE, IDNO, 1, 1},
    };
    // One image serves both rows, since neither may move it.
    AddImages({"1.13.1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        theConfiguration.m_enableDatabaseClearing = c.enabled;
        answer = c.answer;
        CleanDatabase();
        EXPECT_EQ(boxes.size(), c.boxes);
        EXPECT_EQ(MainUids().size(), c.left);
    }
    // An empty database: the no-images message and no second question.
    theConfiguration.m_enableDatabaseClearing = 1;
    answer = IDYES;
    ASSERT_TRUE(theImageDatabase.DeleteImage("1.13.1", FALSE));
    boxes.clear();
    CleanDatabase();
    // The first question and the message. A second question would make it three.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Clean Database: There are currently no image files to clean.");
    // A target folder that does not exist.
    AddImages({"1.13.2"});
    // The parent exists but this folder does not, and cleaning must report that instead of moving
    // the image.
    theConfiguration.m_databaseClearingText = (target.Path() + "/missing").c_str();
    boxes.clear();
    CleanDatabase();
    EXPECT_EQ(MainUids().size(), 1u);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("An invalid target path"), std::string::npos);
}

}  // namespace

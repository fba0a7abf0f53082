// Retrieval and file listing from the local image database and from an
// additional (mounted) database over scratch database folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "databases/mounted_image_databases.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "import_export_interface/forwarded_image_purge_list.h"
#include "import_export_interface/image_retrieval.h"
#include "import_export/install.h"
#include "import_export_test_support.h"
#include "utility/last_error.h"

namespace qm::test::database_retrieval_test {
namespace {

namespace fs = std::filesystem;

// Compared whole with the recorded boxes, so a change of one letter in the program's text fails
// these tests.
const std::string kNoneContacted =
    "Server Communcation Error: None of the selected DICOM data servers could be contacted.";

// Only the series UID is replaced here. What MakeImage sets stays, which is why the images of both
// databases are found under the one study 1.2.3.1.
Ko::Dicom::Dataset Image(const char* sop, const char* series)
{
    Ko::Dicom::Dataset dataset = MakeImage(sop);
    SetDicomString(dataset, 0x0020000E, series, TRUE);
    return dataset;
}

// Three images in one study, two in series 1.2.3.1.1 and one in 1.2.3.1.2, so that a search by
// study, by series and by image cannot be mistaken for one another.
class DatabaseRetrievalTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        ImportExportTest::SetUp();
        qm::import_export::InstallImportExport();
        ASSERT_TRUE(theImageDatabase.AddImage(Image("1.5.1", "1.2.3.1.1")));
        ASSERT_TRUE(theImageDatabase.AddImage(Image("1.5.2", "1.2.3.1.1")));
        ASSERT_TRUE(theImageDatabase.AddImage(Image("1.5.3", "1.2.3.1.2")));
    }
    void TearDown() override
    {
        // The mounted databases and the installed objects outlive a single test, so they are taken
        // back before the base class tears down its own part.
        UnmountImageDatabases();
        InstallImageRetrieval(nullptr);
        InstallForwardedImagePurgeList(nullptr);
        ImportExportTest::TearDown();
    }
    // Sorting makes the comparison independent of the order in which images come back. Duplicates
    // are kept, so an image returned twice still fails the test.
    static std::vector<std::string> Uids(const CKoDicomImageWrapperList& list)
    {
        std::vector<std::string> uids;
        for (INT_PTR i = 0; i < list.GetCount(); ++i)
            uids.push_back(GetDicomString(*list[i], 0x00080018).GetString());
        std::sort(uids.begin(), uids.end());
        return uids;
    }
};

TEST_F(DatabaseRetrievalTest, LocalDatabaseByLevel)
{
    struct Case {
        const char *study, *series, *sop;
        std::vector<std::string> uids;
    };
    // The rows narrow from a study (three images) to a series (one) to a single image (one). The
    // last names a study that was never added and expects nothing.
    const Case cases[] = {
        {"1.2.3.1", "", "", {"1.5.1", "1.5.2", "1.5.3"}},
        {"1.2.3.1", "1.2.3.1.2", "", {"1.5.3"}},
        {"1.2.3.1", "1.2.3.1.1", "1.5.2", {"1.5.2"}},
        {"9.9.9", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.study + std::string("/") + c.series + "/" + c.sop);
        // Emptied for each case, so that the box of a failed search does not count against the
        // next one.
        boxes.clear();
        CKoDicomImageWrapperList images;
        const BOOL found = RetrieveFromLocalDatabase(c.study, c.series, c.sop, images, FALSE);
        EXPECT_EQ(found != FALSE, !c.uids.empty());
        EXPECT_EQ(Uids(images), c.uids);
        // Each image knows its stored file, so that a change is written back there.
        for (INT_PTR i = 0; i < images.GetCount(); ++i)
            EXPECT_EQ(fs::path(images[i]->fileName.GetString()),
                      Database() / "Images" / (std::string(GetDicomString(*images[i], 0x00080018)) + ".DIC"));
        EXPECT_EQ(boxes, c.uids.empty() ? std::vector<std::string>{kNoneContacted} : std::vector<std::string>{});

        CStringArray paths;
        // An entry put in beforehand shows that the listing appends instead of replacing: the
        // study row must end with 1 + 3 = 4 paths.
        paths.Add("kept in front");
        const BOOL listed = ListImageFilesFromLocalDatabase(c.study, c.series, c.sop, paths);
        EXPECT_EQ(listed != FALSE, !c.uids.empty());
        ASSERT_EQ(static_cast<size_t>(paths.GetSize()), c.uids.size() + 1);
        EXPECT_STREQ(paths[0].GetString(), "kept in front");
    }
    // A file that went missing is not listed.
    fs::remove(Database() / "Images" / "1.5.3.DIC");
    CStringArray paths;
    // Two of the three files are left, so the call still succeeds although one record has lost its
    // file.
    EXPECT_TRUE(ListImageFilesFromLocalDatabase("1.2.3.1", "", "", paths));
    EXPECT_EQ(paths.GetSize(), 2);
}

TEST_F(DatabaseRetrievalTest, AdditionalDatabaseByItsFolder)
{
    const fs::path other = data / "Other";
    fs::create_directories(other);
    {
        // The block ends this object's life before the same folder is mounted through the list
        // below.
        CKRMDatabase database;
        ASSERT_TRUE(database.Mount(other.c_str()));
        ASSERT_TRUE(database.AddImage(Image("1.6.1", "1.2.3.1.1")));
    }
    CStringArray folders;
    folders.Add(other.c_str());
    MountImageDatabases(folders);
    ASSERT_TRUE(HasMountedImageDatabases());

    CKoDicomImageWrapperList images;
    // The local database holds the same study and series UIDs, so getting 1.6.1 alone proves that
    // only the named folder was searched.
    EXPECT_TRUE(RetrieveFromAdditionalDatabases(other.c_str(), "1.2.3.1", "", "", images, FALSE));
    EXPECT_EQ(Uids(images), std::vector<std::string>{"1.6.1"});
    CStringArray paths;
    EXPECT_TRUE(ListImageFilesFromAdditionalDatabase(other.c_str(), "1.2.3.1", "", "", paths));
    ASSERT_EQ(paths.GetSize(), 1);
    EXPECT_EQ(fs::path(paths[0].GetString()).filename(), "1.6.1.DIC");
    EXPECT_TRUE(boxes.empty());

    // Another folder's name, and the local database's images, are not there.
    CKoDicomImageWrapperList none;
    EXPECT_FALSE(RetrieveFromAdditionalDatabases((data / "Nowhere").c_str(), "1.2.3.1", "", "", none, FALSE));
    // Series 1.2.3.1.2 exists in the local database only; finding it here would mean that the
    // search had strayed there.
    EXPECT_FALSE(RetrieveFromAdditionalDatabases(other.c_str(), "1.2.3.1", "1.2.3.1.2", "", none, FALSE));
    EXPECT_FALSE(ListImageFilesFromAdditionalDatabase((data / "Nowhere").c_str(), "", "", "", paths));
    EXPECT_EQ(none.GetCount(), 0);
    // The listing raises the box as well as the two retrievals, which makes three.
    EXPECT_EQ(boxes, (std::vector<std::string>{kNoneContacted, kNoneContacted, kNoneContacted}));
}

}  // namespace
}  // namespace qm::test::database_retrieval_test

// Files in a database folder that are not the program's own: a link in an
// image's, a note's or a record file's place, a file of another user, a file
// of ours open to everyone. A store through the facade fails naming the
// file and leaves what a link names alone; a record file or log that is a
// link is not opened.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "databases/image_store.h"
#include "databases/image_store_notes.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "image_database_fixture.h"
#include "utility/last_error.h"
#include "utility/logging.h"

namespace {

namespace fs = std::filesystem;
using qm::test::ImageDatabaseTest;
using qm::test::MakeImage;

// Used as both the user and the group. The refusal text checked below and the skip messages spell
// the number out, so they change with it.
constexpr uid_t kOtherUser = 65534;
const std::string kOutside = "a file outside the database folder";

// Follows links and gives an empty string for a file that cannot be opened, so a comparison with
// expected text fails instead of crashing.
std::string Content(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks at the name itself and does not follow a link. The mask drops the file type and keeps the
// permission bits; 0 stands for a file that cannot be looked up.
mode_t ModeOf(const fs::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Adds to the image database fixture a file outside the database folder, which the tests use as a
// link's target to see whether anything was written through the link.
class DataRootFilesTest : public ImageDatabaseTest {
protected:
    void SetUp() override
    {
        ImageDatabaseTest::SetUp();
        fs::create_directories(m_outside.path());
        // The stream is a temporary, so the text is written and the file closed by the end of this
        // statement.
        std::ofstream(Outside()) << kOutside;
        // Set outright so that the umask of the test run plays no part, and a later change of mode
        // can be told from the starting one.
        ASSERT_EQ(chmod(Outside().c_str(), 0600), 0);
    }
    fs::path Outside() const { return m_outside / "target"; }
    // Checks the mode as well as the text, because changing the permissions through a link would
    // touch the target without altering a byte of it.
    void ExpectOutsideUntouched() const
    {
        EXPECT_EQ(Content(Outside()), kOutside);
        EXPECT_EQ(ModeOf(Outside()), 0600u);
    }
    // Hands back the result unchecked, since the callers expect success in some places and a
    // refusal in others.
    ImageStoreResult Store(const std::string& uid)
    {
        ImageStoreRequest request;
        request.dataset = MakeImage(uid);
        request.origin = ImageOrigin::Import;
        return database.StoreImage(request);
    }
    std::string NotePath(const std::string& uid) const
    {
        return ImageIntakeNotePath(ImageStoreNotesFolder(folder.Path().c_str()), uid.c_str()).GetString();
    }

    // A folder of its own, apart from the database folder, so that the link's target lies outside
    // what the database manages.
    qm::test::TempFolder m_outside{"qm-outside"};
};

TEST_F(DataRootFilesTest, AStoreThroughALinkFailsNamingItAndLeavesTheTargetAlone)
{
    struct Case {
        const char* what;
        std::string uid;
        std::string link;
    };
    // Both folders are made up front because a link can only be placed in a folder that exists,
    // and no store has run yet to create them.
    fs::create_directories(folder.Path() + "/Images");
    fs::create_directories(ImageStoreNotesFolder(folder.Path().c_str()).GetString());
    // Each row plants a link at one of the two paths a store of that UID writes to. The UIDs
    // differ, so the link of the first row cannot affect the second.
    const Case cases[] = {
        {"image file", "1.2.41", ImagePath("1.2.41")},
        {"intake note", "1.2.42", NotePath("1.2.42")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(symlink(Outside().c_str(), c.link.c_str()), 0);
        const ImageStoreResult result = Store(c.uid);
        EXPECT_FALSE(result.Stored());
        // The message must name the link, the path inside the database folder, so the operator can
        // find what is in the way.
        EXPECT_NE(std::string(result.message.GetString()).find("'" + c.link + "' was refused"), std::string::npos)
            << result.message.GetString();
        // The refusal must not clear the link away or put a file in its place.
        EXPECT_TRUE(fs::is_symlink(c.link));
        ExpectOutsideUntouched();
        // A refused store must leave no record either, or the database would list an image whose
        // file it never wrote.
        EXPECT_FALSE(database.FindImage(c.uid.c_str(), nullptr));
    }
}

// A stored image whose file was swapped for a link to another patient's
// image is not read: the program's reading of the image, the rebuild's and
// the store's reading of what it replaces all refuse the link.
TEST_F(DataRootFilesTest, AStoredImageThatBecameALinkIsNotRead)
{
    ASSERT_TRUE(Store("1.2.44").Stored());
    const fs::path stranger = m_outside / "stranger.dcm";
    ASSERT_TRUE(SUCCEEDED(Ko_WriteDicomFile(MakeImage("9.9.44").Get(), Ko::Path(stranger.c_str()).Get())));
    // The stored file goes first, since symlink fails when the name is taken.
    ASSERT_TRUE(fs::remove(ImagePath("1.2.44")));
    ASSERT_EQ(symlink(stranger.c_str(), ImagePath("1.2.44").c_str()), 0);

    CKoDicomImageWrapper wrapper;
    EXPECT_FALSE(wrapper.LoadFromFile(ImagePath("1.2.44").c_str()));
    EXPECT_NE(std::string(OSPLastError.GetString()).find("'" + ImagePath("1.2.44") + "' was refused"),
              std::string::npos)
        << OSPLastError.GetString();
    // Storing the image again replaces the link, never writes through it.
    ASSERT_FALSE(Store("1.2.44").Stored());
    // The link itself is still in place after the refused store.
    EXPECT_TRUE(fs::is_symlink(ImagePath("1.2.44")));
    CKoDicomImageWrapper outside;
    // Reading the same file by its own path works, so the refusal above was about the link and not
    // about what the file holds.
    ASSERT_TRUE(outside.LoadFromFile(stranger.c_str())) << "a file outside the data folders is read as named";
    // The SOP Instance UID is still the stranger's, so the attempt to store 1.2.44 did not reach
    // the file behind the link.
    EXPECT_EQ(std::string(GetDicomString(outside, 0x00080018).GetString()), "9.9.44");
}

TEST_F(DataRootFilesTest, AnotherUsersImageFileIsNotReplacedAndOurOwnIsClosedToOthers)
{
    ASSERT_TRUE(Store("1.2.43").Stored());
    // The file is opened to everyone by hand; the second store must end with it closed again,
    // whether it rewrites or replaces it.
    ASSERT_EQ(chmod(ImagePath("1.2.43").c_str(), 0666), 0);
    ASSERT_TRUE(Store("1.2.43").Stored());
    EXPECT_EQ(ModeOf(ImagePath("1.2.43")), 0600u);

    // The part above needs no special rights and has already been checked by the time a run
    // without root stops here.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user (uid 65534)";
    const std::string stored = Content(ImagePath("1.2.43"));
    ASSERT_EQ(chown(ImagePath("1.2.43").c_str(), kOtherUser, kOtherUser), 0);
    // The store before left the file at 0600, so it is opened up again. That way the refusal can
    // only come from the owner, and a mode changed by the refused store would be seen.
    ASSERT_EQ(chmod(ImagePath("1.2.43").c_str(), 0666), 0);
    const ImageStoreResult result = Store("1.2.43");
    EXPECT_FALSE(result.Stored());
    EXPECT_NE(std::string(result.message.GetString())
                  .find("'" + ImagePath("1.2.43") + "' was refused: it belongs to another user (uid 65534)"),
              std::string::npos)
        << result.message.GetString();
    // Neither the bytes nor the mode may change: a refused file is left exactly as its owner has
    // it.
    EXPECT_EQ(Content(ImagePath("1.2.43")), stored);
    EXPECT_EQ(ModeOf(ImagePath("1.2.43")), 0666u);
}

TEST_F(DataRootFilesTest, ARecordFileOrLogThatIsALinkIsNotOpened)
{
    const std::string records = folder.File("KRMDatabaseDoctors.KRMDB");
    ASSERT_EQ(symlink(Outside().c_str(), records.c_str()), 0);
    // The class used here does not matter to the test: OpenPath takes whatever path it is given,
    // and the link is what must be refused.
    CKRMDatabasePatients patients;
    EXPECT_FALSE(patients.OpenPath(records.c_str()));
    ExpectOutsideUntouched();

    const std::string logs = folder.File("Logs");
    fs::create_directories(logs);
    ASSERT_EQ(symlink(Outside().c_str(), (logs + "/DicomLog.LOG").c_str()), 0);
    COSPLogging log;
    log.OpenFile(logs.c_str(), "DicomLog.LOG");
    EXPECT_FALSE(log.IsOpen());
    // Logging to a log that did not open must do nothing, and in particular must not open the file
    // late by its name.
    log.Log("a line that must not reach the link's target");
    // Closed before the target is checked, so that a line held in a buffer would have reached the
    // file by then.
    log.Close();
    ExpectOutsideUntouched();
}

TEST_F(DataRootFilesTest, ARecordFileOfAnotherUserIsRefusedAndOneOfOursOpenToAllIsClosed)
{
    const std::string records = folder.File("KRMDatabaseWorklist.KRMDB");
    {
        // Lives only in this block, so the file exists and is closed before its mode is changed.
        CKRMDatabasePatients made;
        ASSERT_TRUE(made.OpenPath(records.c_str()));
    }
    ASSERT_EQ(chmod(records.c_str(), 0666), 0);
    CKRMDatabasePatients patients;
    EXPECT_TRUE(patients.OpenPath(records.c_str()));
    // Closed so that the same object can be used for the second open further down.
    patients.Close();
    // Nothing was added in between, so it is the opening itself that took the rights of the others
    // away.
    EXPECT_EQ(ModeOf(records), 0600u);

    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user (uid 65534)";
    ASSERT_EQ(chown(records.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(chmod(records.c_str(), 0666), 0);
    const std::string before = Content(records);
    EXPECT_FALSE(patients.OpenPath(records.c_str()));
    // The refused open must not write a header, and the mode below must stay 0666 rather than be
    // narrowed as for a file of our own.
    EXPECT_EQ(Content(records), before);
    EXPECT_EQ(ModeOf(records), 0666u);
}

}  // namespace

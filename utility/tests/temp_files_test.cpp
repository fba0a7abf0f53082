/*
 * Runs COSPTempFileTracker against real files and compares what is left on disk after a clean-up.
 * The fixture builds a private folder tree and points the environment variables for the home,
 * configuration and data folders into it, then restores them. A tracker gets its base folder
 * first, next creates or adopts work folders and tracks files, and finally cleans up, either
 * through CleanUp or when it is destroyed. The tests therefore put trackers in inner scopes where
 * the disk is examined after destruction. Symbolic links lead out of the base folder to show that
 * only the link is removed.
 */
#include "utility/temp_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace temp_files_test {

// Points the user's folders and the data root into a fresh folder, so that
// a clean-up that went wrong could only reach that folder.
class TempFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place with a unique ending, so it needs a
        // writable string and not a constant.
        std::string pattern = (fs::temp_directory_path() / "qm-temp-files-XXXXXX").string();
        root = fs::path(mkdtemp(pattern.data()));
        home = root / "home";
        fs::create_directories(home / ".config");
        fs::create_directories(home / ".local/share");
        dataRoot = root / "data";
        fs::create_directories(dataRoot / "Configs");
        base = root / "scratch";
        // The environment is changed before a test creates its first tracker, so the trackers and
        // the protection check see these folders and not the user's own.
        Set("HOME", home.string());
        Set("XDG_CONFIG_HOME", (home / ".config").string());
        Set("XDG_DATA_HOME", (home / ".local/share").string());
        Set("QUILLMOSS_DATA_ROOT", dataRoot.string());
    }
    void TearDown() override
    {
        // A variable that existed gets its old value back, and one that did not is unset, because
        // an empty value is not the same as no value.
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(root);
    }
    // Remembers only the first value seen, since a test may set the same name twice, as with
    // TMPDIR, and the second call must not save the test's own value. The old value is copied
    // before setenv, which may invalidate the pointer from getenv.
    void Set(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        if (!saved.count(name))
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        setenv(name.c_str(), value.c_str(), 1);
    }
    // The temporary stream closes at the end of the statement, so the file is on disk when the
    // call returns. The parent folder has to exist already.
    static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

    fs::path root;
    fs::path home;
    fs::path dataRoot;
    fs::path base;
    // The value is nullopt for a variable that was not set before the test.
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(TempFilesTest, BaseFolderIsCreatedAndKeptWithoutTrailingSeparator)
{
    COSPTempFileTracker tracker;
    EXPECT_TRUE(tracker.SetBaseFolder((base.string() + "/").c_str()));
    EXPECT_STREQ(tracker.GetBaseFolder(), base.string().c_str());
    EXPECT_TRUE(fs::is_directory(base));
    // An empty path is refused and also clears the base folder that was set before.
    EXPECT_FALSE(tracker.SetBaseFolder(""));
    EXPECT_STREQ(tracker.GetBaseFolder(), "");
}

TEST_F(TempFilesTest, PlatformWithoutTemporaryFolderGivesTmp)
{
    Set("TMPDIR", "/" + std::string(1100, 'x'));  // longer than the 1024-character buffer
    COSPTempFileTracker tracker;
    EXPECT_STREQ(tracker.GetBaseFolder(), "/tmp");
    Set("TMPDIR", root.string());
    // Null asks for the platform's temporary folder, which is looked up again at this call and so
    // follows the new TMPDIR.
    EXPECT_TRUE(tracker.SetBaseFolder(nullptr));
    EXPECT_STREQ(tracker.GetBaseFolder(), root.string().c_str());
}

TEST_F(TempFilesTest, WorkFoldersGetConsecutiveNumbers)
{
    COSPTempFileTracker tracker;
    ASSERT_TRUE(tracker.SetBaseFolder(base.string().c_str()));
    const int first = tracker.CreateWorkFolder();
    const int second = tracker.CreateWorkFolder();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    const std::string firstName = fs::path(tracker.GetWorkFolderPath(first).GetString()).filename().string();
    const std::string secondName = fs::path(tracker.GetWorkFolderPath(second).GetString()).filename().string();
    ASSERT_EQ(firstName.rfind("WIP", 0), 0u);
    // The number in the folder name is separate from the id. Only the step from one name to the
    // next is fixed, so the part after "WIP" is compared with its predecessor and not with a
    // constant.
    EXPECT_EQ(std::stoul(secondName.substr(3)), std::stoul(firstName.substr(3)) + 1);
    EXPECT_TRUE(fs::is_directory(tracker.GetWorkFolderPath(second).GetString()));
    // FindWorkFolder turns an id into an index from 0, so id 2 is at index 1.
    EXPECT_EQ(tracker.FindWorkFolder(second), 1);
    EXPECT_EQ(tracker.FindWorkFolder(7), -1);
    // An unknown id gives the base folder and not an empty path, so a caller cannot tell from the
    // path alone that the id was wrong.
    EXPECT_STREQ(tracker.GetWorkFolderPath(7), base.string().c_str());

    COSPTempFileTracker broken;
    broken.SetBaseFolder("");
    EXPECT_EQ(broken.CreateWorkFolder(), -1);
}

TEST_F(TempFilesTest, TrackingIgnoresLetterCase)
{
    COSPTempFileTracker tracker;
    ASSERT_TRUE(tracker.SetBaseFolder(base.string().c_str()));
    int index = -1;
    // Ids count from 1 and indexes from 0. Nothing is created on disk here, so tracking does not
    // require the file to exist.
    const int id = tracker.TrackFile((base / "Image.TMP").string().c_str(), &index);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(index, 0);
    // The same path in other letters returns the existing id and adds no second entry, which is
    // why "other.tmp" gets id 2.
    EXPECT_EQ(tracker.TrackFile((base / "image.tmp").string().c_str(), &index), id);
    EXPECT_EQ(tracker.TrackFile((base / "other.tmp").string().c_str(), &index), 2);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(tracker.GetBaseRecord().IsTracked((base / "IMAGE.tmp").string().c_str()));
    EXPECT_EQ(tracker.GetBaseRecord().FindFile("nothing"), -1);

    // 1101 characters go in and the stored path is cut to 1024.
    const std::string longPath = "/" + std::string(1100, 'p');
    tracker.TrackFile(longPath.c_str(), &index);
    EXPECT_EQ(std::string(tracker.GetBaseRecord().GetFile(index).path).size(), 1024u);
}

TEST_F(TempFilesTest, CleanUpRemovesCreatedFoldersAndTrackedFiles)
{
    const fs::path outside = root / "outside";
    fs::create_directory(outside);
    Touch(outside / "keep.txt");
    COSPTempFileTracker tracker;
    ASSERT_TRUE(tracker.SetBaseFolder(base.string().c_str()));
    Touch(base / "tracked.tmp");
    Touch(base / "untracked.tmp");
    tracker.TrackFile((base / "tracked.tmp").string().c_str());
    const int work = tracker.CreateWorkFolder();
    const fs::path workPath = tracker.GetWorkFolderPath(work).GetString();
    Touch(workPath / "never-tracked.tmp");
    fs::create_directory(workPath / "sub");
    // The link points to a folder outside the base. Removing the work folder must delete the link
    // without following it, or keep.txt would be lost.
    fs::create_directory_symlink(outside, workPath / "link");

    EXPECT_FALSE(tracker.RescanWorkFolder(99));
    // The rescan reads the folder from disk, so files nobody passed to TrackFile are recorded as
    // well.
    ASSERT_TRUE(tracker.RescanWorkFolder(work));
    EXPECT_EQ(tracker.GetWorkFolder(0).GetFileCount(), 2);  // the file and the link, not the folder

    tracker.CleanUp();
    EXPECT_FALSE(fs::exists(workPath));
    EXPECT_FALSE(fs::exists(base / "tracked.tmp"));
    // In the base folder only tracked files go, whereas a work folder the tracker created goes
    // with all it holds.
    EXPECT_TRUE(fs::exists(base / "untracked.tmp"));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_EQ(tracker.GetWorkFolderCount(), 0);
}

TEST_F(TempFilesTest, AdoptedFoldersGoOnlyWhenEmptied)
{
    const fs::path outside = root / "outside";
    fs::create_directory(outside);
    Touch(outside / "keep.txt");
    fs::create_directories(base / "left-empty");
    // The inner folder is not adopted or entered, so left-full still holds something after b.tmp
    // is deleted and has to stay. left-empty holds only a.tmp and is removed once that is gone.
    fs::create_directories(base / "left-full/inner");
    Touch(base / "left-empty/a.tmp");
    Touch(base / "left-full/b.tmp");
    Touch(base / "left-full/inner/c.tmp");
    Touch(base / "loose.tmp");
    fs::create_directory_symlink(outside, base / "link-to-outside");

    {
        COSPTempFileTracker tracker;
        ASSERT_TRUE(tracker.SetBaseFolder(base.string().c_str()));
        tracker.AdoptExisting(TRUE);
        EXPECT_EQ(tracker.GetWorkFolderCount(), 2);
        EXPECT_EQ(tracker.GetBaseRecord().GetFileCount(), 2);  // the loose file and the link
        // An adopted folder is not marked for removal as a whole, unlike one the tracker created.
        EXPECT_FALSE(tracker.GetWorkFolder(0).GetRemoveFolder());
        const int created = tracker.CreateWorkFolder();
        EXPECT_EQ(created, 3);  // ids go on after the adopted folders
    }  // destruction cleans up
    EXPECT_FALSE(fs::exists(base / "left-empty"));
    EXPECT_TRUE(fs::exists(base / "left-full/inner/c.tmp"));
    EXPECT_FALSE(fs::exists(base / "left-full/b.tmp"));
    EXPECT_FALSE(fs::exists(base / "loose.tmp"));
    // symlink_status looks at the link itself. A plain exists follows the link and would also
    // report a dangling one as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(base / "link-to-outside")));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::is_directory(base));

    COSPTempFileTracker withoutFolders;
    ASSERT_TRUE(withoutFolders.SetBaseFolder(base.string().c_str()));
    // Keeps this tracker's destruction from touching the folder that the next one works on.
    withoutFolders.SetCleanUpOnDestruction(FALSE);
    withoutFolders.AdoptExisting(FALSE);
    EXPECT_EQ(withoutFolders.GetWorkFolderCount(), 0);
    EXPECT_EQ(withoutFolders.GetBaseRecord().GetFileCount(), 0);

    COSPTempFileTracker deleting;
    ASSERT_TRUE(deleting.SetBaseFolder(base.string().c_str()));
    // With this setting the clean-up takes the base folder and its remaining content, here
    // left-full/inner/c.tmp, although this tracker adopted nothing.
    deleting.SetDeleteBaseFolder(TRUE);
    deleting.CleanUp();
    EXPECT_FALSE(fs::exists(base));
}

TEST_F(TempFilesTest, ProtectedFolders)
{
    fs::create_directories(dataRoot / "Databases");
    fs::create_directories(root / "plain");
    fs::create_directory_symlink(home, root / "link-to-home");
    struct Case {
        std::string path;
        bool isProtected;
    };
    // Paths are judged by the folder they lead to: a trailing slash, a link to the home folder and
    // ".config/.." all count as the home folder. A folder that contains a protected one is
    // protected too, while a missing folder and an empty path are not.
    const Case cases[] = {
        {"/", true},
        {home.string(), true},
        {home.string() + "/", true},
        {root.string(), true},  // holds the home folder
        {(root / "link-to-home").string(), true},
        {dataRoot.string(), true},
        {(dataRoot / "Configs").string(), true},
        {(dataRoot / "Databases").string(), true},
        {(home / ".config").string(), true},
        {fs::temp_directory_path().string(), true},
        {(root / "plain").string(), false},
        {(home / ".config" / "..").string(), true},
        {(root / "missing").string(), false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSPIsProtectedFolder(c.path.c_str()) != FALSE, c.isProtected) << c.path;
}

TEST_F(TempFilesTest, ProtectedBaseFolderIsNeverEmptied)
{
    Touch(home / "letter.txt");
    fs::create_directories(home / "Documents");
    Touch(home / "Documents/thesis.txt");
    {
        COSPTempFileTracker tracker;
        // A protected folder is accepted as base, but adopting finds nothing in it and the request
        // to delete it has no effect. What the tracker made or was handed is still removed.
        ASSERT_TRUE(tracker.SetBaseFolder(home.string().c_str()));
        tracker.SetDeleteBaseFolder(TRUE);
        tracker.AdoptExisting(TRUE);
        EXPECT_EQ(tracker.GetBaseRecord().GetFileCount(), 0);
        EXPECT_EQ(tracker.GetWorkFolderCount(), 0);
        const int work = tracker.CreateWorkFolder();
        ASSERT_GT(work, 0);
        const fs::path workPath = tracker.GetWorkFolderPath(work).GetString();
        Touch(workPath / "scan.tmp");
        Touch(home / "ours.tmp");
        tracker.TrackFile((home / "ours.tmp").string().c_str());
        tracker.CleanUp();
        EXPECT_FALSE(fs::exists(workPath));       // made by the tracker
        EXPECT_FALSE(fs::exists(home / "ours.tmp"));  // handed to the tracker
    }
    // Examined after the scope ends, so the clean-up by the destructor is covered as well as the
    // explicit one.
    EXPECT_TRUE(fs::exists(home / "letter.txt"));
    EXPECT_TRUE(fs::exists(home / "Documents/thesis.txt"));
}

TEST_F(TempFilesTest, ProcessTrackerSettingGovernsFolderRecords)
{
    fs::create_directories(base);
    Touch(base / "a.tmp");
    COSPTempFileTracker process;
    process.SetBaseFolder(base.string().c_str());
    OSPSetProcessTempFileTracker(&process);
    {
        COSPTempFileTrackerSubDir record(base.string().c_str(), COSPTempFileTrackerSubDir::kBaseFolderId, FALSE);
        // Only the record knows this file, so its disappearance is due to the record's own
        // destruction and not to the process tracker.
        record.TrackFile((base / "a.tmp").string().c_str());
    }
    EXPECT_FALSE(fs::exists(base / "a.tmp"));
    Touch(base / "b.tmp");
    // A folder record follows the process tracker's setting when it is destroyed, so b.tmp
    // survives although it is tracked just like a.tmp was.
    process.SetCleanUpOnDestruction(FALSE);
    {
        COSPTempFileTrackerSubDir record(base.string().c_str(), COSPTempFileTrackerSubDir::kBaseFolderId, FALSE);
        record.TrackFile((base / "b.tmp").string().c_str());
    }
    EXPECT_TRUE(fs::exists(base / "b.tmp"));
    // The registered tracker is a local variable, so the pointer has to be cleared before the test
    // returns and leaves it dangling.
    OSPSetProcessTempFileTracker(nullptr);
}

}  // namespace temp_files_test

/*
 * Exercises the base class that loads and saves a settings file shared between workstations. A
 * small derived class supplies the paths and the contents and records how the base class calls it.
 * Save writes a temporary file beside the real one and renames it over the real one, then
 * remembers the modification time; IsUnchanged uses that time to decide whether to load again. The
 * tests hold to one main rule: neither a failed save nor a locked file may cost the existing
 * contents.
 */
#include "utility/shared_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/crt_file.h"
#include "utility/paths_status.h"

namespace fs = std::filesystem;

namespace shared_file_test {

// A settings object holding one text, with its file in a fresh folder.
class TextSettings : public COSPSharedFile {
public:
    explicit TextSettings(std::string path) : m_path(std::move(path)) {}

    // Also called with a file that is not open, when the real one is missing and loading goes on;
    // defaults are then taken instead of contents.
    BOOL Read(COSPBufferedFile& file) override
    {
        // Counted before anything can fail, so a count of 0 proves that the base class never
        // called this.
        ++reads;
        readWithOpenFile = file.IsOpen();
        if (!file.IsOpen()) {
            text = "defaults";
            return TRUE;
        }
        CString value;
        if (!file.Read(value))
            return FALSE;
        text = value.GetString();
        return TRUE;
    }
    void GetFileName(CString& path) override { path = m_path.c_str(); }
    // A savePath redirects saving alone, so a test can make the save fail while loading still uses
    // the ordinary path.
    void GetFilePath(CString& path, BOOL forLoading) override
    {
        path = (forLoading || savePath.empty() ? m_path : savePath).c_str();
    }
    BOOL Write(COSPBufferedFile& file) override { return failWrite ? FALSE : file.Write(text.c_str()); }
    void OnFileMissing(BOOL& proceed) override
    {
        ++missingAsked;
        proceed = proceedWhenMissing;
    }

    std::string text;
    std::string savePath;
    int reads = 0;
    int missingAsked = 0;
    bool readWithOpenFile = false;
    bool failWrite = false;
    BOOL proceedWhenMissing = TRUE;

private:
    std::string m_path;
};

class SharedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own empty folder, so the settings file does not exist until a test
        // saves it.
        std::string pattern = (fs::temp_directory_path() / "qm-shared-file-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        path = (folder / "Enhancements.cfg").string();
    }
    void TearDown() override
    {
        // Entries can be removed only from a folder that its owner may write to, so the rights are
        // restored first.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }
    std::string Contents(const std::string& file) const
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Moves the file's modification time as a save on another workstation would.
    void RewriteElsewhere(const std::string& text, int secondsLater)
    {
        TextSettings writer(path);
        writer.text = text;
        ASSERT_TRUE(writer.Save());
        // The time is moved explicitly because two saves in one test can come too close together
        // to differ in their modification time.
        const auto when = fs::last_write_time(path) + std::chrono::seconds(secondsLater);
        fs::last_write_time(path, when);
    }
    fs::path folder;
    std::string path;
};

TEST_F(SharedFileTest, SaveWritesTheFileInOneStepAndLoadReadsIt)
{
    TextSettings settings(path);
    settings.text = "first";
    ASSERT_TRUE(settings.Save());
    // The temporary file's name is the path with "temp" added; after the rename it must be gone.
    EXPECT_FALSE(fs::exists(path + "temp"));
    // A length of 4 bytes, lowest first, then the text. The explicit 9 keeps the zero bytes, and
    // the literal is split because the f of "first" would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(Contents(path), std::string("\x05\x00\x00\x00" "first", 9));
    // The object remembers the time of its own save, so that save doesn't look like a change made
    // elsewhere.
    EXPECT_EQ(settings.GetRememberedTime(), OSPGetFileModifiedTime(path.c_str()));

    TextSettings reader(path);
    ASSERT_TRUE(reader.Load());
    EXPECT_TRUE(reader.readWithOpenFile);
    EXPECT_EQ(reader.text, "first");
    EXPECT_EQ(reader.missingAsked, 0);
}

TEST_F(SharedFileTest, IsUnchangedReloadsOnlyAChangedFile)
{
    RewriteElsewhere("one", 0);
    TextSettings settings(path);
    ASSERT_TRUE(settings.Load());
    EXPECT_TRUE(settings.IsUnchanged());
    EXPECT_EQ(settings.reads, 1);  // not read again

    RewriteElsewhere("two", 5);
    // TRUE does not mean that nothing was read: a changed file is loaded first, and the caller
    // sees only whether that worked.
    EXPECT_TRUE(settings.IsUnchanged());  // the result of the new load
    EXPECT_EQ(settings.reads, 2);
    EXPECT_EQ(settings.text, "two");
    EXPECT_TRUE(settings.IsUnchanged());
    EXPECT_EQ(settings.reads, 2);
}

TEST_F(SharedFileTest, MissingFile)
{
    TextSettings settings(path);
    ASSERT_TRUE(settings.Load());  // the base answer of OnFileMissing loads anyway
    EXPECT_EQ(settings.missingAsked, 1);
    EXPECT_FALSE(settings.readWithOpenFile);
    EXPECT_EQ(settings.text, "defaults");

    TextSettings refusing(path);
    refusing.proceedWhenMissing = FALSE;
    EXPECT_FALSE(refusing.Load());
    // A refusal ends the load before Read, so the object's contents are not replaced by defaults.
    EXPECT_EQ(refusing.reads, 0);
}

TEST_F(SharedFileTest, LockedFileIsNeverReplacedByDefaults)
{
    RewriteElsewhere("precious", 0);
    // Another program holds the file so that nobody may open it.
    const int holder = _sopen(path.c_str(), _O_RDWR | _O_BINARY, _SH_DENYRW);
    ASSERT_GE(holder, 0);
    TextSettings settings(path);
    settings.text = "unchanged";
    // A file that exists but can't be opened must not count as missing. Otherwise defaults would
    // be loaded, and the next save would write them over the real settings.
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.reads, 0);
    EXPECT_EQ(settings.missingAsked, 0);
    EXPECT_EQ(settings.text, "unchanged");
    // No time is remembered for a load that failed, so the file is not mistaken for one already
    // read.
    EXPECT_EQ(settings.GetRememberedTime(), 0);
    _close(holder);

    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.text, "precious");
}

TEST_F(SharedFileTest, ReadOnlyRealFileIsReplacedAllTheSame)
{
    RewriteElsewhere("old", 0);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    TextSettings settings(path);
    settings.text = "new";
    // A rename needs write permission on the folder, not on the file it replaces, so the read-only
    // mode doesn't stop the save.
    ASSERT_TRUE(settings.Save());
    TextSettings reader(path);
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(reader.text, "new");
}

TEST_F(SharedFileTest, FailedSaveLeavesTheRealFileIntact)
{
    RewriteElsewhere("kept", 0);
    const std::string before = Contents(path);

    TextSettings failing(path);
    failing.text = "lost";
    failing.failWrite = true;
    EXPECT_FALSE(failing.Save());
    EXPECT_EQ(Contents(path), before);

    // The rename over the real file fails: here the save path names a folder
    // that is in use, as a real file that cannot be replaced.
    const std::string blocked = (folder / "blocked").string();
    fs::create_directory(blocked);
    // A rename can't replace a folder that has something in it. The temporary file lies beside the
    // folder, so it can still be written and only the last step fails.
    std::ofstream(blocked + "/inside") << "x";
    TextSettings cannotReplace(path);
    cannotReplace.savePath = blocked;
    cannotReplace.text = "lost";
    EXPECT_FALSE(cannotReplace.Save());
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_FALSE(fs::exists(blocked + "temp"));  // no temporary file stays behind
    EXPECT_EQ(cannotReplace.GetRememberedTime(), 0);

    // The temporary file cannot be made.
    TextSettings noTemp(path);
    // The parent folder doesn't exist, so the save ends before anything is written.
    noTemp.savePath = (folder / "missing" / "file.cfg").string();
    EXPECT_FALSE(noTemp.Save());
    EXPECT_EQ(Contents(path), before);
}

}  // namespace shared_file_test

/*
 * Pins down the path helpers in two groups. The PathSplitTest and SafeNameTest cases work on text,
 * mostly from tables of input and expected output, and accept both slashes and backslashes. The
 * TempFolder cases make real files in a fresh folder and check unique names, existence,
 * attributes, times and volumes against them. That folder is made in SetUp and removed in
 * TearDown, so the tests share no files. Many cases fix what a caller gets for empty, null or
 * missing paths.
 */
#include "utility/paths.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_system.h"
#include "utility/file_names.h"
#include "utility/paths_status.h"

namespace paths_test {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-paths-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer, and
        // m_folder is set only once the folder exists.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Owner rights are put back first, because a folder without them could not be emptied. The
        // error_code overloads keep a failed clean-up from throwing.
        fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_folder, ignored);
    }
    std::string Make(const std::string& name, const std::string& bytes = "x")
    {
        const std::string path = (m_folder / name).string();
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string In(const std::string& name) const { return (m_folder / name).string(); }

    fs::path m_folder;
};

TEST(PathSplitTest, SplitsAtTheLastSeparatorOfEitherKind)
{
    // The later of the two kinds of separator decides, so "/data\\mixed/b" splits before "b". The
    // separator itself belongs to neither part, and a path ending in one has an empty file name.
    const struct {
        const char* path;
        const char* fileName;
        const char* folder;
    } cases[] = {
        {"C:\\Images\\a.dcm", "a.dcm", "C:\\Images"},
        {"a.dcm", "a.dcm", ""},
        {"/data/Images/a.dcm", "a.dcm", "/data/Images"},
        {"/data\\mixed/b", "b", "/data\\mixed"},
        {"/data/", "", "/data"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Starting from "stale" shows that both outputs are overwritten even when the result is
        // empty.
        CString fileName = "stale", folder = "stale";
        OSPSplitPath(c.path, fileName, folder);
        EXPECT_STREQ(fileName, c.fileName) << c.path;
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_STREQ(OSPGetFileName(c.path), c.fileName);
        EXPECT_STREQ(OSPGetFolder(c.path), c.folder);
    }
}

TEST(PathSplitTest, ExtensionsComeFromTheLastDotOfTheWholeText)
{
    // The extension search does not stop at a separator: the last dot in "C:\\x.y\\file" is in the
    // folder, so the extension is "y\\file". The base name is still "file", so the two do not
    // always add up to the file name.
    EXPECT_STREQ(OSPGetExtension("C:\\x.y\\file"), "y\\file");
    EXPECT_STREQ(OSPGetBaseName("C:\\x.y\\file"), "file");
    EXPECT_STREQ(OSPGetExtension("/a/scan.tar.gz"), "gz");
    EXPECT_STREQ(OSPGetBaseName("/a/scan.tar.gz"), "scan.tar");
    EXPECT_STREQ(OSPGetExtension("noext"), "");

    CString folder, base, extension;
    OSPSplitPathParts("/img/p1/shot.DCM", folder, base, extension);
    EXPECT_STREQ(folder, "/img/p1");
    EXPECT_STREQ(base, "shot");
    EXPECT_STREQ(extension, "DCM");

    CString without;
    OSPRemoveExtension("/img/shot.dcm", without);
    EXPECT_STREQ(without, "/img/shot");
    EXPECT_STREQ(OSPChangeExtension("/img/shot.dcm", "jpg"), "/img/shot.jpg");
    // With no dot to replace, the new extension is appended.
    EXPECT_STREQ(OSPChangeExtension("/img/shot", "jpg"), "/img/shot.jpg");
    EXPECT_STREQ(OSPReplaceFolder("C:\\old\\shot.dcm", "/new"), "/new/shot.dcm");

    EXPECT_TRUE(OSPHasExtension("/a/b.Dcm", "dCM"));
    EXPECT_FALSE(OSPHasExtension("/a/b.dcmx", "dcm"));
}

TEST(PathSplitTest, RootsOfDrivesAndShares)
{
    // A share root is the server plus the share, a drive root is the letter and colon, and the
    // separator after either is dropped from the rest. A path with a single leading slash has no
    // root and comes back whole as the rest.
    const struct {
        const char* path;
        const char* root;
        const char* rest;
    } cases[] = {
        {"\\\\srv\\share\\dir\\f", "\\\\srv\\share", "dir\\f"},
        {"\\\\srv", "\\\\srv", ""},
        {"\\\\srv\\share", "\\\\srv\\share", ""},
        {"//srv/share/dir", "//srv/share", "dir"},
        {"C:\\dir", "C:", "dir"},
        {"/home/user", "", "/home/user"},
        {"C", "", "C"},
    };
    for (const auto& c : cases) {
        CString root = "stale", rest = "stale";
        OSPSplitRoot(c.path, root, rest);
        EXPECT_STREQ(root, c.root) << c.path;
        EXPECT_STREQ(rest, c.rest) << c.path;
        EXPECT_STREQ(OSPGetRoot(c.path), c.root);
    }
    // Two separators alone are not enough, a server name must follow. A network root is exactly
    // server and share, with nothing below it.
    EXPECT_TRUE(OSPIsUNCPath("\\\\srv"));
    EXPECT_FALSE(OSPIsUNCPath("\\\\"));
    EXPECT_TRUE(OSPIsNetworkRoot("\\\\srv\\share"));
    EXPECT_FALSE(OSPIsNetworkRoot("\\\\srv\\share\\dir"));
    EXPECT_FALSE(OSPIsNetworkRoot("/srv/share"));
}

TEST(PathSplitTest, SeparatorCleanUps)
{
    // Each function edits the string in place. Collapsing keeps a leading pair, since it marks a
    // share: "//srv//share" becomes "//srv/share", while the inner run in "/a//b///c" shrinks to
    // single slashes. A "." segment goes only from inside the path, so "./a" stays.
    const struct {
        const char* text;
        void (*change)(CString&);
        const char* expected;
    } cases[] = {
        {"/a/b///", OSPRemoveTrailingBackslashes, "/a/b"},
        {"\\\\srv\\x", OSPRemoveLeadingBackslashes, "srv\\x"},
        {"\\\\srv\\\\dir", OSPCollapseDoubleBackslashes, "\\\\srv\\dir"},
        {"/a//b///c", OSPCollapseDoubleBackslashes, "/a/b/c"},
        {"//srv//share", OSPCollapseDoubleBackslashes, "//srv/share"},
        {"/a/./b/././c", OSPCollapseDotSegments, "/a/b/c"},
        {"./a", OSPCollapseDotSegments, "./a"},
    };
    for (const auto& c : cases) {
        CString text = c.text;
        c.change(text);
        EXPECT_STREQ(text, c.expected) << c.text;
    }
    EXPECT_TRUE(OSPEndsWithBackslash("/a/"));
    EXPECT_TRUE(OSPEndsWithBackslash("C:\\"));
    EXPECT_FALSE(OSPEndsWithBackslash(""));
}

TEST(PathSplitTest, NameLengths)
{
    // The last argument chooses between exact lengths (TRUE) and upper limits (FALSE). "ABC.DCM"
    // has three characters before the dot, so it fails against an exact 8 but passes as a limit.
    // An empty path fails even though it exceeds no limit.
    EXPECT_TRUE(OSPCheckNameLengths("/x/ABCD0001.DCM", 8, 3, TRUE));
    EXPECT_FALSE(OSPCheckNameLengths("/x/ABC.DCM", 8, 3, TRUE));
    EXPECT_TRUE(OSPCheckNameLengths("/x/ABC.DCM", 8, 3, FALSE));
    EXPECT_FALSE(OSPCheckNameLengths("/x/ABCDEFGHI.DCM", 8, 3, FALSE));
    EXPECT_FALSE(OSPCheckNameLengths("", 8, 3, FALSE));
}

TEST(PathSplitTest, NetworkFormOfALocalPathIsThePathItself)
{
    EXPECT_STREQ(OSPGetUNCPath("/tmp/x.dcm"), "/tmp/x.dcm");
    EXPECT_STREQ(OSPGetUNCPath("\\\\srv\\share\\x"), "\\\\srv\\share\\x");
    EXPECT_STREQ(OSPGetUNCPath(""), "");
}

TEST(SafeNameTest, ReplacesEverythingButLettersDigitsAndTheKeptMarks)
{
    // Replacement works byte by byte: the two UTF-8 bytes C3 BC turn into two underscores, so the
    // length in bytes is kept. keepSpaces covers the blank only, as the tab is replaced even when
    // it is TRUE.
    const struct {
        const char* text;
        BOOL keepSpaces;
        BOOL keepDots;
        const char* expected;
    } cases[] = {
        {"a/b: c.txt", FALSE, TRUE, "a_b__c.txt"},
        {"a/b: c.txt", TRUE, FALSE, "a_b_ c_txt"},
        {"x_y-z~1", FALSE, FALSE, "x_y-z~1"},
        {"tab\there\x01", TRUE, TRUE, "tab_here_"},
        {"M\xc3\xbcller", TRUE, TRUE, "M__ller"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(OSPMakeSafeFileName(c.text, c.keepSpaces, c.keepDots), c.expected) << c.text;

    // Nothing left: the current time in hex.
    const unsigned long before = static_cast<uint32_t>(std::time(nullptr));
    // The clock may tick between the two readings, so the name, read back as hex, may be up to
    // five seconds later than the time taken before.
    const unsigned long made = std::strtoul(OSPMakeSafeFileName(nullptr, TRUE, TRUE), nullptr, 16);
    EXPECT_GE(made, before);
    EXPECT_LE(made, before + 5);
}

TEST_F(TempFolder, UniqueNamesSkipTakenCandidates)
{
    Make("scan.jpg");
    Make("scan_2.jpg");
    // Numbering starts at 2 and goes up to the first free name: scan.jpg and scan_2.jpg exist, so
    // the answer is scan_3.jpg.
    EXPECT_STREQ(OSPMakeUniqueFilePath(m_folder.c_str(), "scan", "jpg"), In("scan_3.jpg").c_str());
    EXPECT_STREQ(OSPMakeUniqueFilePath(m_folder.c_str(), "new", "jpg"), In("new.jpg").c_str());
    // The name is made safe first, so its slash cannot lead into another folder. An empty or null
    // extension adds no dot.
    EXPECT_STREQ(OSPMakeUniqueFilePath(m_folder.c_str(), "a/b", ""), In("a_b").c_str());
    Make("plain");
    EXPECT_STREQ(OSPMakeUniqueFilePath(m_folder.c_str(), "plain", nullptr), In("plain_2").c_str());
    EXPECT_FALSE(OSPFileExists(In("scan_3.jpg").c_str()));  // nothing is created

    // Short names are filled to eight characters: "ab" leaves room for six digits, giving
    // ab000001. "longname" would leave none, so it is cut to "long" and gets four.
    EXPECT_STREQ(OSPMakeUniqueShortFilePath(m_folder.c_str(), "ab", "ext"), In("ab000001.ext").c_str());
    Make("long0001.ext");
    EXPECT_STREQ(OSPMakeUniqueShortFilePath(m_folder.c_str(), "longname", "ext"), In("long0002.ext").c_str());
    EXPECT_STREQ(OSPMakeUniqueShortFilePath(m_folder.c_str(), "ab", nullptr), In("ab000001").c_str());
    // From a number on: the number found is kept, and is tried again first
    // (a name given but never written is still free).
    Make("run00001");
    Make("run00002");
    // The counter is passed by reference and carries the position from call to call. From 0 the
    // search passes the taken 1 and 2 and leaves 3 here.
    unsigned long next = 0;
    EXPECT_STREQ(OSPMakeUniqueShortFilePath(m_folder.c_str(), "run", nullptr, next), In("run00003").c_str());
    EXPECT_EQ(next, 3u);
    EXPECT_STREQ(OSPMakeUniqueShortFilePath(m_folder.c_str(), "run", nullptr, next), In("run00003").c_str());
    Make("run00003");
    EXPECT_STREQ(OSPMakeUniqueShortFilePath(m_folder.c_str(), "run", nullptr, next), In("run00004").c_str());
    EXPECT_EQ(next, 4u);

    fs::create_directory(In("Study"));
    // TRUE also creates the folder, which claims the name at once. With FALSE the name is only
    // proposed and a second call could return it again.
    const CString made = OSPMakeUniqueFolderPath(m_folder.c_str(), "Study", TRUE);
    EXPECT_STREQ(made, In("Study_2").c_str());
    EXPECT_TRUE(OSPFolderExists(made));
    EXPECT_STREQ(OSPMakeUniqueFolderPath(m_folder.c_str(), "Other", FALSE), In("Other").c_str());
    EXPECT_FALSE(OSPFolderExists(In("Other").c_str()));
}

TEST_F(TempFolder, ExistenceAndFolderTests)
{
    const std::string file = Make("a.dcm");
    EXPECT_TRUE(OSPFileExists(file.c_str()));
    // A folder counts as an existing file here, so a caller that needs to tell them apart must ask
    // OSPFolderExists.
    EXPECT_TRUE(OSPFileExists(m_folder.c_str()));
    EXPECT_TRUE(OSPFileExistsIn(m_folder.c_str(), "a.dcm"));
    EXPECT_FALSE(OSPFileExistsIn(m_folder.c_str(), "b.dcm"));
    EXPECT_FALSE(OSPFileExists(""));
    EXPECT_FALSE(OSPFileExists(nullptr));

    EXPECT_TRUE(OSPFolderExists(m_folder.c_str()));
    EXPECT_FALSE(OSPFolderExists(file.c_str()));
    EXPECT_FALSE(OSPFolderExists(""));
    EXPECT_TRUE(OSPFolderExists("Q:"));  // a drive is never examined
    EXPECT_TRUE(OSPFolderExists("Q:\\"));
    EXPECT_TRUE(OSPFolderExists("\\\\srv\\share"));

    EXPECT_TRUE(OSPIsDotEntry("."));
    EXPECT_TRUE(OSPIsDotEntry(".."));
    EXPECT_TRUE(OSPIsDotEntry((m_folder / "..").c_str()));
    // The path has to resolve as well: ".." below a folder that does not exist is no dot entry.
    EXPECT_FALSE(OSPIsDotEntry((m_folder / "missing" / "..").c_str()));
    EXPECT_FALSE(OSPIsDotEntry(file.c_str()));
    EXPECT_FALSE(OSPIsDotEntry(""));
    EXPECT_TRUE(OSPIsFolderAttribute(0x10));
    EXPECT_FALSE(OSPIsFolderAttribute(0x20));
}

TEST_F(TempFolder, ProgramFilesAndReadOnly)
{
    const std::string exe = Make("Setup.ExE");
    const std::string bat = Make("run.BAT");
    const std::string script = Make("tool");
    const std::string data = Make("data.bin");
    // Either sign is enough for an executable: the .exe extension in any case, or the execute
    // permission, which only the script is given. The .bat file has neither and counts only as a
    // program file.
    fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
    EXPECT_TRUE(OSPIsExecutable(exe.c_str()));
    EXPECT_TRUE(OSPIsExecutable(script.c_str()));
    EXPECT_FALSE(OSPIsExecutable(bat.c_str()));
    EXPECT_FALSE(OSPIsExecutable(data.c_str()));
    EXPECT_FALSE(OSPIsExecutable(In("missing.exe").c_str()));
    EXPECT_TRUE(OSPIsProgramFile(bat.c_str()));
    EXPECT_TRUE(OSPIsProgramFile(exe.c_str()));
    EXPECT_FALSE(OSPIsProgramFile(data.c_str()));
    // The extension alone does not decide, since a folder named like a program is refused.
    fs::create_directory(In("dir.exe"));
    EXPECT_FALSE(OSPIsExecutable(In("dir.exe").c_str()));

    EXPECT_FALSE(OSPIsReadOnly(data.c_str()));
    chmod(data.c_str(), 0444);
    EXPECT_TRUE(OSPIsReadOnly(data.c_str()));
    EXPECT_TRUE(OSPGetFileAttributes(data.c_str()) & FILE_ATTRIBUTE_READONLY);
    // An empty or missing path also answers FALSE, so FALSE does not mean that the file can be
    // written.
    EXPECT_FALSE(OSPIsReadOnly(""));
    EXPECT_FALSE(OSPIsReadOnly(In("missing").c_str()));
}

TEST_F(TempFolder, SizesTimesAndAttributes)
{
    const std::string file = Make("five.bin", "12345");
    EXPECT_EQ(OSPGetFileSize(file.c_str()), 5u);
    // A missing file reads as size 0, so the size alone cannot tell it from an empty file.
    EXPECT_EQ(OSPGetFileSize(In("missing").c_str()), 0u);
    EXPECT_EQ(OSPGetFileAttributes(file.c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(OSPGetFileAttributes(m_folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(OSPGetFileAttributes(""), 0);

    // A file beyond 4 GiB reports the low 32 bits (sparse, so no disk is used).
    const std::string big = In("big.bin");
    // Make creates the empty file and returns its path, and the resize then extends it. Of 2^32 +
    // 7 bytes the low 32 bits are 7.
    fs::resize_file(Make("big.bin", ""), (1ULL << 32) + 7);
    EXPECT_EQ(OSPGetFileSize(big.c_str()), 7u);

    const std::time_t when = 1700000000;
    // utimensat takes the access time first and the modification time second. The 100 seconds
    // between them would expose swapped outputs.
    const struct timespec times[2] = {{when - 100, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    int64_t modified = 0, created = 0, accessed = 0;
    ASSERT_TRUE(OSPGetFileTimes(file.c_str(), &modified, &created, &accessed));
    EXPECT_EQ(modified, when);
    EXPECT_EQ(accessed, when - 100);
    // utimensat cannot set the creation time, so only its presence is checked.
    EXPECT_GT(created, 0);
    // Each output may be null, and with all three null the call only tells whether the times can
    // be read.
    EXPECT_TRUE(OSPGetFileTimes(file.c_str(), nullptr, nullptr, nullptr));
    EXPECT_FALSE(OSPGetFileTimes(In("missing").c_str(), &modified, nullptr, nullptr));
    EXPECT_EQ(OSPGetFileModifiedTime(file.c_str()), when);
    EXPECT_EQ(OSPGetFileModifiedTime(""), 0);

    // Times past 2106 keep only their low 32 bits in the short readers.
    const int64_t late = 5000000000LL;
    const struct timespec lateTimes[2] = {{late, 0}, {late, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), lateTimes, 0), 0);
    // 5000000000 - 4294967296 = 705032704 is what the short reader returns, while OSPGetFileTimes
    // gives the full 64-bit value.
    EXPECT_EQ(OSPGetFileModifiedTime(file.c_str()), late & 0xFFFFFFFF);
    ASSERT_TRUE(OSPGetFileTimes(file.c_str(), &modified, nullptr, nullptr));
    EXPECT_EQ(modified, late);
}

TEST_F(TempFolder, VolumesAndFreeSpace)
{
    CString name = "stale";
    DWORD serial = 7;
    ASSERT_TRUE(OSPGetVolumeInfo(m_folder.c_str(), name, serial));
    EXPECT_FALSE(name.IsEmpty());
    // A path not made yet lies on its parent's volume.
    CString otherName;
    DWORD otherSerial = 0;
    ASSERT_TRUE(OSPGetVolumeInfo(In("not/yet/made").c_str(), otherName, otherSerial));
    EXPECT_EQ(serial, otherSerial);
    EXPECT_FALSE(OSPGetVolumeInfo("", name, serial));
    // A failed call clears both outputs, so no name or serial from an earlier volume lingers.
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(serial, 0u);
    EXPECT_FALSE(OSPGetVolumeInfo("Q:\\x", name, serial));  // no drives here

    EXPECT_TRUE(OSPIsSameVolume(m_folder.c_str(), In("x").c_str()));
    // /proc is a file system of its own where it is mounted. The check is skipped where it is
    // absent or gives no volume information.
    if (fs::exists("/proc/self") && OSPGetVolumeInfo("/proc/self", name, otherSerial)) {
        EXPECT_FALSE(OSPIsSameVolume(m_folder.c_str(), "/proc/self"));
    }
    EXPECT_TRUE(OSPIsSameVolume("Q:\\a", "q:\\b"));  // unreadable: by roots
    EXPECT_FALSE(OSPIsSameVolume("Q:\\a", "R:\\b"));

    uint64_t available = 0;
    ASSERT_TRUE(GetDiskFreeSpaceEx(m_folder.c_str(), &available, nullptr, nullptr));
    // Both figures are unsigned, so the comparison below subtracts the smaller from the larger to
    // avoid wrapping around.
    const uint64_t reported = OSPGetFreeSpace(m_folder.c_str());
    EXPECT_GT(reported, 0u);
    // Within a few MiB of the platform's answer (other tests write meanwhile).
    EXPECT_LT(reported > available ? reported - available : available - reported, 64ULL << 20);
    EXPECT_EQ(OSPGetFreeSpace(""), 0u);
    EXPECT_EQ(OSPGetFreeSpace("Q:\\"), 0u);
}

}  // namespace paths_test

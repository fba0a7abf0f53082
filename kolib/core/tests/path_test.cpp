/*
 * Tests path objects, mostly against a real temporary folder: making them from UTF-8 and UTF-16,
 * splitting and joining them, reading file status, listing folders and looking up known folders.
 * Calls on the Ko::Path holder answer with plain values or further holders, while calls through
 * the arrow return an HRESULT. Several tests then read the shared error record, which has to
 * happen before another call changes it. The known-folder tests redirect two environment
 * variables, so the data and config folders they make land in the temporary folder.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Ko/Ko.h"
#include "module_paths.h"
#include "path.h"
#include "platform/volume_info.h"
#include "temp_folder.h"
#include "test_objects.h"

namespace path_test {

namespace fs = std::filesystem;

// What Enumerate returns for a path that is a file or does not exist.
constexpr HRESULT kNotAFolder = static_cast<HRESULT>(0x800710DDu);

class PathObject : public kotest::TempFolderTest {
protected:
    // Places name in the test's temporary folder; the tests pass an empty name to mean that folder
    // itself.
    Ko::Path Of(const std::string& name) const { return Ko::Path(Path(name)); }

    // Names of the entries an enumeration yields, in order.
    static std::vector<std::string> Listed(const Ko::Path& folder, const char* pattern, bool directories,
                                           HRESULT expected = S_OK)
    {
        std::vector<std::string> names;
        KoString* text = nullptr;
        // A null pattern creates no string, so Enumerate receives null and that case can be tested
        // apart from others.
        if (pattern)
            Ko_CreateString(pattern, static_cast<UINT>(strlen(pattern)), &text);
        Ko::Handle<Ko::IPathIterator> iterator;
        EXPECT_EQ(folder->Enumerate(text, directories, iterator.ReleaseAndGetAddressOf()), expected);
        Ko_FreeString(text);
        // A listing without matches yields no iterator, so callers have to check for one before
        // they start the walk.
        if (!iterator)
            return names;
        HRESULT status = S_OK;
        // The iterator already stands on its first entry, so GetCurrent comes before MoveNext.
        // Calling MoveNext first would skip an entry.
        while (status == S_OK) {
            Ko::Path entry;
            EXPECT_EQ(iterator->GetCurrent(entry.ReleaseAndGetAddressOf()), S_OK);
            // The folder's text joined with the entry's name.
            const std::string text = entry.ToString();
            const std::string prefix = folder.ToString();
            EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
            names.push_back(entry.GetFileName().ToString());
            status = iterator->MoveNext();
        }
        EXPECT_EQ(status, S_FALSE);
        // Past the end GetCurrent gives S_FALSE, a success code, together with an empty path.
        Ko::Path none;
        EXPECT_EQ(iterator->GetCurrent(none.ReleaseAndGetAddressOf()), S_FALSE);
        EXPECT_TRUE(!none);
        EXPECT_EQ(iterator->MoveNext(), S_FALSE);  // stays at the end
        return names;
    }
};

TEST_F(PathObject, CreationFromUtf8AndUtf16)
{
    Ko::Path path;
    EXPECT_EQ(Ko_CreatePath(nullptr, path.ReleaseAndGetAddressOf()), E_INVALIDARG);
    EXPECT_EQ(Ko_CreatePath("x", nullptr), E_INVALIDARG);
    // The four escaped bytes are one character, U+1F600, which takes two units in UTF-16. The
    // checks follow it in both directions.
    EXPECT_EQ(Ko_CreatePath("Größe/\xF0\x9F\x98\x80.txt", path.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(path.ToString(), "Größe/\xF0\x9F\x98\x80.txt");
    EXPECT_EQ(std::u16string(path->GetWideString()), u"Größe/\U0001F600.txt");
    // Each text breaks UTF-8 in its own way: a byte that cannot occur, a lead byte without its
    // follower, an overlong form and an encoded surrogate. The holder still has the path made
    // before, so the check after the call also shows that nothing of it is left.
    for (const char* invalid : {"bad\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
        EXPECT_EQ(Ko_CreatePath(invalid, path.ReleaseAndGetAddressOf()), HRESULT_FROM_WIN32(1113)) << invalid;
        EXPECT_TRUE(!path);
    }
    EXPECT_EQ(Ko_CreatePathW(u"C:\\a\\b", path.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(path.ToString(), "C:\\a\\b");
    EXPECT_EQ(Ko_CreatePathW(nullptr, path.ReleaseAndGetAddressOf()), E_INVALIDARG);

    // The empty path has no text.
    ASSERT_EQ(Ko_CreatePath("", path.ReleaseAndGetAddressOf()), S_OK);
    // Starting from a non-null pointer proves that ToString writes null. Callers have to expect
    // S_OK without a string.
    KoString* text = reinterpret_cast<KoString*>(1);
    EXPECT_EQ(path->ToString(&text), S_OK);
    EXPECT_EQ(text, nullptr);
}

TEST_F(PathObject, PartsAreNewPaths)
{
    const Ko::Path path("C:\\a\\archive.tar.gz");
    EXPECT_EQ(path.GetDrive().ToString(), "C:");
    EXPECT_EQ(path.GetRoot().ToString(), "C:\\");
    EXPECT_EQ(path.GetParent().ToString(), "C:\\a");
    EXPECT_EQ(path.GetFileName().ToString(), "archive.tar.gz");
    EXPECT_EQ(path.GetStem().ToString(), "archive.tar");
    EXPECT_EQ(path.GetExtension().ToString(), ".gz");
    EXPECT_EQ(Ko::Path(".profile").GetExtension().ToString(), "");
    EXPECT_TRUE(path.IsAbsolute());
    EXPECT_FALSE(Ko::Path("C:folder").IsAbsolute());
    EXPECT_TRUE(Ko::Path("C:folder").IsRelative());
}

TEST_F(PathObject, StatusOfFilesAndFolders)
{
    WriteFile(Path("file.txt"), "12345");
    fs::create_directory(Path("folder"));
    EXPECT_TRUE(Of("file.txt").Exists());
    EXPECT_TRUE(Of("file.txt").IsFile());
    EXPECT_FALSE(Of("file.txt").IsDirectory());
    EXPECT_TRUE(Of("folder").IsDirectory());
    EXPECT_FALSE(Of("folder").IsFile());
    EXPECT_TRUE(Ko::Path("/dev/null").Exists());
    EXPECT_FALSE(Ko::Path("/dev/null").IsFile());  // a device, no regular file

    // Resets the record, so the last check can show that asking for a missing path records
    // nothing, even when the path runs through a regular file.
    Ko_SetError(S_OK, nullptr);
    EXPECT_FALSE(Of("missing").Exists());
    EXPECT_FALSE(Of("file.txt/below").Exists());
    EXPECT_EQ(Ko::Error()->GetCode(), S_OK) << "not found is no failure";
}

TEST_F(PathObject, InfoOfAFileAndOfAMissingOne)
{
    WriteFile(Path("file.txt"), "12345");
    // 2021-03-04 05:06:07.890 UTC as the modification time.
    const timespec times[2] = {{1614834367, 890000000}, {1614834367, 890123456}};
    // The first entry is the access time, the second the modification time. The second has digits
    // below the millisecond, .890123456, which LastWrite is expected to drop: 890 milliseconds and
    // a tick count that divides evenly.
    ASSERT_EQ(utimensat(AT_FDCWD, Path("file.txt").c_str(), times, 0), 0);
    Ko::PathInfo info{};
    // The pattern shows that GetInfo leaves Reserved as the caller set it.
    info.Reserved = 0xA5A5A5A5;
    ASSERT_EQ(Of("file.txt")->GetInfo(&info), S_OK);
    EXPECT_EQ(info.Size, 5u);
    EXPECT_EQ(info.Reserved, 0xA5A5A5A5u);
    EXPECT_EQ(info.Attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    Ko::DateTimeInfo fields{};
    ASSERT_EQ(Ko_GetDateTimeInfo(info.LastWrite, &fields), S_OK);
    EXPECT_TRUE(info.LastWrite.IsUtc());
    EXPECT_EQ(fields.Year, 2021);
    EXPECT_EQ(fields.Month, 3);
    EXPECT_EQ(fields.Day, 4);
    EXPECT_EQ(fields.Hour, 5);
    EXPECT_EQ(fields.Second, 7);
    EXPECT_EQ(fields.Millisecond, 890);
    EXPECT_EQ(info.LastWrite.Ticks() % Ko::DateTime::TicksPerMillisecond, 0u);

    // info still holds the values of file.txt, so the checks below show that a failed call clears
    // size, attributes and times instead of leaving old ones behind.
    ASSERT_EQ(Of("folder-missing")->GetInfo(&info), HRESULT_FROM_WIN32(2));
    EXPECT_EQ(Ko::Error()->GetCode(), HRESULT_FROM_WIN32(2));
    EXPECT_EQ(info.Attributes, 0u);
    EXPECT_EQ(info.Size, 0u);
    EXPECT_FALSE(info.Created.IsValid());
    EXPECT_FALSE(info.LastAccess.IsValid());
    EXPECT_FALSE(info.LastWrite.IsValid());
}

TEST_F(PathObject, EqualsAndCompareTo)
{
    EXPECT_TRUE(Ko::Path("C:/a//b").Equals(Ko::Path("C:\\a\\b")));
    EXPECT_FALSE(Ko::Path("C:\\A").Equals(Ko::Path("C:\\a")));
    const Ko::Path path("x/y");
    EXPECT_FALSE(path->Equals(nullptr));

    Ko::Handle<Ko::IComparable> comparable;
    ASSERT_EQ(path->QueryInterface(Ko::IComparable::IID, reinterpret_cast<void**>(comparable.ReleaseAndGetAddressOf())),
              S_OK);
    // Different slashes still compare as equal and give 0. The other cases give 1: another path,
    // null, and an object that is no path. Since x/y against x/z gives 1 although y comes before
    // z, the result tells equal from different and is no order to sort by.
    EXPECT_EQ(comparable->CompareTo(Ko::Path("x\\y").Get()), 0);
    EXPECT_EQ(comparable->CompareTo(Ko::Path("x/z").Get()), 1);
    EXPECT_EQ(comparable->CompareTo(nullptr), 1);
    kotest::Thing* thing = new kotest::Thing(1, nullptr);
    EXPECT_EQ(comparable->CompareTo(static_cast<kotest::IThing*>(thing)), 1);  // not a path
    thing->Release();
}

TEST_F(PathObject, CombineAndTheHolder)
{
    EXPECT_EQ((Ko::Path("C:\\data") / "D:\\x").ToString(), "D:\\x");
    EXPECT_EQ((Ko::Path("C:\\data") / "x").ToString(), "C:\\data/x");
    EXPECT_EQ((Ko::Path("C:") / "x").ToString(), "C:x");

    // An empty left side gives the right-hand path itself, E_POINTER recorded.
    const Ko::Path empty;
    const Ko::Path right("r");
    const Ko::Path combined = empty.Combine(right);
    // Compares pointers, not text: the result shares the object of right, and no new path is made.
    EXPECT_EQ(combined.Get(), right.Get());
    EXPECT_EQ(Ko::Error()->GetCode(), E_POINTER);
    // Calls on an empty holder answer with false, empty text or another empty holder, so chains of
    // calls need no check in between.
    EXPECT_FALSE(empty.Exists());
    EXPECT_EQ(empty.ToString(), "");
    EXPECT_TRUE(!empty.GetParent());

    Ko::Path out;
    EXPECT_EQ(right->Combine(nullptr, out.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

// The receiver is the path to reach and the argument the place to start from: a/b seen from the
// folder is a/b, and the way back is ../.. for two levels. In the third case a/./b/../b/new/file
// first becomes a/b/new/file, which from a is b/new/file although new does not exist.
TEST_F(PathObject, RelativePaths)
{
    fs::create_directories(Path("a/b"));
    const Ko::Path inner = Of("a/b");
    const Ko::Path outer = Of("");
    EXPECT_EQ(inner.GetRelativePath(outer).ToString(), "a/b");
    EXPECT_EQ(outer.GetRelativePath(inner).ToString(), "../..");
    // Weakly canonical: "." and ".." resolved, missing tails allowed.
    EXPECT_EQ(Of("a/./b/../b/new/file").GetRelativePath(Of("a")).ToString(), "b/new/file");
    Ko::Path out;
    EXPECT_EQ(inner->GetRelativePath(nullptr, out.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

TEST_F(PathObject, EnumerateFiltersByPatternAndKind)
{
    for (const char* name : {"b.so", "a.so", "c.txt", "d.so.1", "E.SO"})
        WriteFile(Path(name), "x");
    fs::create_directory(Path("sub.so"));
    const Ko::Path folder = Of("");
    // E.SO matches because letter case is ignored, d.so.1 does not because the pattern has to
    // cover the whole name, and sub.so appears only when folders are asked for. The expected order
    // is by name, not by creation: b.so was written first and comes second.
    EXPECT_EQ(Listed(folder, "*.so", false), (std::vector<std::string>{"a.so", "b.so", "E.SO"}));
    EXPECT_EQ(Listed(folder, "*.so", true), (std::vector<std::string>{"a.so", "b.so", "E.SO", "sub.so"}));
    EXPECT_EQ(Listed(folder, "?.txt", false), (std::vector<std::string>{"c.txt"}));
    EXPECT_TRUE(Listed(folder, "*.none", false, S_FALSE).empty());
    EXPECT_TRUE(Listed(folder, nullptr, true, S_FALSE).empty());  // no pattern matches nothing
    EXPECT_TRUE(Listed(folder, "", true, S_FALSE).empty());
}

TEST_F(PathObject, EnumerateNeedsAFolder)
{
    WriteFile(Path("file"), "x");
    Ko::Handle<Ko::IPathIterator> iterator;
    // The folder check wins over the pattern: a null pattern on a real folder gives S_FALSE, but
    // here the error is returned.
    EXPECT_EQ(Of("file")->Enumerate(nullptr, false, iterator.ReleaseAndGetAddressOf()), kNotAFolder);
    EXPECT_EQ(Ko::Error()->GetCode(), kNotAFolder);
    EXPECT_EQ(Of("missing")->Enumerate(nullptr, false, iterator.ReleaseAndGetAddressOf()), kNotAFolder);
    fs::create_directory(Path("empty"));
    // An empty folder is no failure; it answers S_FALSE just as a pattern without matches does.
    EXPECT_TRUE(Listed(Of("empty"), "*", true, S_FALSE).empty());
}

TEST_F(PathObject, EnumerateAFileSystemRootListsItsFirstEntry)
{
    // The standard library's walk of / gives the expected names. Its order is unspecified, so the
    // test compares the number of names and then searches for each. An entry made or removed
    // between the two walks would upset the count.
    std::vector<std::string> expected;
    for (const auto& entry : fs::directory_iterator("/"))
        expected.push_back(entry.path().filename().string());
    const std::vector<std::string> listed = Listed(Ko::Path("/"), "*", true);
    EXPECT_EQ(listed.size(), expected.size());
    for (const std::string& name : expected)
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
}

TEST_F(PathObject, DriveKinds)
{
    EXPECT_TRUE(Of("").IsLocalDrive());
    EXPECT_FALSE(Of("").IsNetworkDrive());
    EXPECT_TRUE(Of("not/yet/made").IsLocalDrive());  // the nearest existing folder's mount
    // The form of the text is not enough: a drive letter does not make a path local here, nor do
    // two leading backslashes make it a network path.
    EXPECT_FALSE(Ko::Path("C:\\x").IsLocalDrive());
    EXPECT_FALSE(Ko::Path("\\\\server\\share").IsNetworkDrive());
}

// Points the data and config variables at folders inside the temporary folder, so tests that
// create folders leave the user's own alone. The environment belongs to the whole process, so the
// old values have to be put back for later tests.
class KnownPaths : public kotest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = getenv(name);
            // The value is copied at once because a later setenv may change the text getenv points
            // to. An unset variable is stored as empty text, which TearDown takes as the sign to
            // remove it.
            m_saved.emplace_back(name, value ? value : "");
        }
        fs::create_directories(Path("data"));
        fs::create_directories(Path("config"));
        setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        TempFolderTest::TearDown();
    }
    // Checks the result against expected and hands back the holder, which stays empty on failure.
    // Tests can therefore write !Known(kind, error) for a kind that has to fail.
    static Ko::Path Known(UINT kind, HRESULT expected = S_OK)
    {
        Ko::Path path;
        EXPECT_EQ(Ko_GetKnownPath(kind, path.ReleaseAndGetAddressOf()), expected) << "kind " << kind;
        return path;
    }

    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(KnownPaths, TheProgramsOwnFile)
{
    const std::string program = Vu::System::ExecutablePath();
    EXPECT_EQ(Known(Ko::KnownPathExecutable).ToString(), program);
    EXPECT_EQ(Known(Ko::KnownPathExecutableFolder).ToString(), fs::path(program).parent_path().string());
    // This name is that of the test program itself, so renaming the program means changing it here
    // too.
    EXPECT_EQ(Known(Ko::KnownPathExecutableName).ToString(), "kolib_core_tests");
    EXPECT_TRUE(!Known(18, E_INVALIDARG));
    EXPECT_EQ(Ko_GetKnownPath(0, nullptr), E_INVALIDARG);
}

TEST_F(KnownPaths, TemporaryFolderAndNewNamesInIt)
{
    const std::string temp = Known(Ko::KnownPathTemp).ToString();
    ASSERT_FALSE(temp.empty());
    // The text ends in a separator, so a file name can be appended directly.
    EXPECT_EQ(temp.back(), '/');
    // A request yields a name and creates nothing: two calls differ, and neither path exists. The
    // caller has to create the file.
    const Ko::Path first = Known(Ko::KnownPathNewTempName);
    const Ko::Path second = Known(Ko::KnownPathNewTempName);
    EXPECT_FALSE(first.Equals(second));
    EXPECT_FALSE(first.Exists());
    EXPECT_FALSE(second.Exists());
    EXPECT_TRUE(first.GetParent().Equals(Ko::Path(temp).GetParent()));  // "/tmp/" is "/tmp" and an empty name
    const size_t nameLength = first.GetFileName().ToString().size();
    EXPECT_GE(nameLength, 1u);
    EXPECT_LE(nameLength, 7u);
}

TEST_F(KnownPaths, VendorFoldersAreCreatedOneLevelAtATime)
{
    // The order of the requests below matters. The product folder is refused while the vendor
    // folder is missing; asking for the vendor folder creates it, and the same product request
    // then succeeds.
    const std::string data = Path("data");
    EXPECT_EQ(Known(Ko::KnownPathProgramData).ToString(), data);
    // The product folder needs the vendor folder: only the last level is made.
    EXPECT_TRUE(!Known(Ko::KnownPathProgramDataProduct, HRESULT_FROM_WIN32(3)));
    EXPECT_EQ(Known(Ko::KnownPathProgramDataVendor).ToString(), data + "/Orvane");
    EXPECT_TRUE(fs::is_directory(data + "/Orvane"));
    EXPECT_EQ(Known(Ko::KnownPathProgramDataProduct).ToString(), data + "/Orvane/QM");
    EXPECT_TRUE(fs::is_directory(data + "/Orvane/QM"));
    EXPECT_EQ(Known(Ko::KnownPathProgramDataProduct).ToString(), data + "/Orvane/QM");  // existing is fine
    EXPECT_EQ(Known(Ko::KnownPathRoamingAppDataVendor).ToString(), Path("config") + "/Orvane");
    EXPECT_TRUE(fs::is_directory(Path("config") + "/Orvane"));
}

// The loop checks consistency alone, since the actual folders depend on the machine. A kind added
// up to KnownPathLast comes under this check without a change here.
TEST_F(KnownPaths, EveryKindAnswers)
{
    // The Windows folders and known folders all map to folders here; a kind
    // either gives a path or fails with a recorded error, never both.
    for (UINT kind = 0; kind <= Ko::KnownPathLast; ++kind) {
        Ko::Path path;
        const HRESULT result = Ko_GetKnownPath(kind, path.ReleaseAndGetAddressOf());
        if (SUCCEEDED(result))
            EXPECT_FALSE(path.ToString().empty()) << kind;
        else
            EXPECT_TRUE(!path) << kind;
    }
    EXPECT_EQ(Known(Ko::KnownPathTwain).GetFileName().ToString(), "twain_32");
}

}  // namespace path_test

/*
 * Checks version data at three levels: text functions that work on bare numbers, version blocks
 * built at compile time and queried in memory, and the block stored as a note in the test's own
 * binary. The last level reads the running executable from disk, so its expected values hold only
 * while the build passes in matching version data. Queries that find nothing must leave cleared
 * results, which is why many outputs start with a stale value.
 */
#include "utility/version_info.h"

#include <gtest/gtest.h>
#include "testsupport/peer.h"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/version_info.h"

namespace version_info_test {

namespace fs = std::filesystem;

// The utility tests are built with this version data (utility/CMakeLists.txt).
constexpr const char* kOwnProductVersion = "7.2.15";

// The only table here is 040704E4, so a search for the US English table has to miss.
constexpr qm::platform::VersionString kGermanStrings[] = {{"ProductVersion", "3.1.4.1"}, {"ProductName", "Probe"}};
constexpr DWORD kNumbers[4] = {3, 1, 4, 1};
// The block's size is a template argument and must be known first. Key and strings have to be the
// same in both calls, or the size would belong to another block.
constexpr size_t kGermanSize = qm::platform::VersionBlockSize("040704E4", kGermanStrings);
// A block whose only table is not the US English one.
constexpr auto kGermanBlock = qm::platform::BuildVersionBlock<kGermanSize>(
    qm::platform::MakeFixedFileInfo(kNumbers, kNumbers, VFT_DLL), "040704E4", 0x0407, 0x04E4, kGermanStrings);

// This block does have the US English table but no ProductVersion, so the product lookup has
// nothing to find in it.
constexpr qm::platform::VersionString kNoProductStrings[] = {{"FileVersion", "1.0"}};
constexpr size_t kNoProductSize = qm::platform::VersionBlockSize("040904B0", kNoProductStrings);
constexpr auto kNoProductBlock = qm::platform::BuildVersionBlock<kNoProductSize>(
    qm::platform::MakeFixedFileInfo(kNumbers, kNumbers, VFT_APP), "040904B0", 0x0409, 0x04B0, kNoProductStrings);

// Returns what the command printed, or an empty string if it could not be started. The exit status
// is not looked at, so callers judge by the output alone.
std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

// The link leads to the running executable whatever the working directory is.
std::string OwnFile() { return fs::read_symlink("/proc/self/exe").string(); }

// Letters work in either case. %v followed by a digit from 1 to 4 is one number, so %v4 gives 1;
// without a digit it stands for the whole text, just as %s does. %d gives all four numbers with
// dots.
TEST(VersionTextTest, FormatsEveryPlaceholderGroup)
{
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%s", "Version 10 (10.3.0.1)"},
        {"%S", "Version 10 (10.3.0.1)"},
        {"v%1.%2", "v10.3"},
        {"%d", "10.3.0.1"},
        {"%D / %d", "10.3.0.1 / 10.3.0.1"},
        {"%v1-%V2-%v3-%4", "10-3-0-1"},
        {"%v", "Version 10 (10.3.0.1)"},
        {"[%v] build %v4", "[Version 10 (10.3.0.1)] build 1"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(OSPFormatVersionText(10, 3, 0, 1, c.format), c.expected) << c.format;
}

// Separators only end a run, so the comma and space in "16, 0" count as one break and make no
// empty number. A run without digits counts as 0, and runs after the fourth are dropped. Even
// empty text succeeds, with four zeros.
TEST(VersionTextTest, ParsesRunsBetweenSeparators)
{
    const struct {
        const char* text;
        DWORD expected[4];
    } cases[] = {
        {"7.2.15", {7, 2, 0, 15}},  // three runs fill the first, second and fourth
        {"5", {5, 0, 0, 0}},
        {"5.1", {5, 1, 0, 0}},
        {"16.0.3.7", {16, 0, 3, 7}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"16, 0, 3, 7", {16, 0, 3, 7}},
        {"x.2", {0, 2, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starts at 9 so that a number the parser fails to set is noticed.
        DWORD n[4] = {9, 9, 9, 9};
        EXPECT_TRUE(OSPParseVersionText(c.text, n[0], n[1], n[2], n[3]));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(n[i], c.expected[i]) << c.text << " number " << i;
    }
}

TEST(VersionTextTest, ComparesInOrderWithZeroMajorAsNewer)
{
    const struct {
        DWORD a[4];
        DWORD b[4];
        int expected;
    } cases[] = {
        {{0, 9, 0, 0}, {5, 0, 0, 0}, 1},
        {{5, 1, 0, 0}, {5, 2, 0, 0}, -1},
        {{5, 2, 0, 0}, {5, 1, 9, 9}, 1},
        {{5, 2, 1, 7}, {5, 2, 1, 7}, 0},
        {{5, 2, 1, 7}, {5, 2, 1, 8}, -1},
        {{0xFFFFFFFF, 0, 0, 0}, {1, 0, 0, 0}, 1},  // unsigned
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSPCompareVersions(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]), c.expected);
}

TEST(VersionBlockTest, QueriesFixedInfoTranslationAndStrings)
{
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValue(kGermanBlock.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    // Each DWORD packs two of the four numbers, the first in the high half: 3 and 1 here, 4 and 1
    // in the next.
    EXPECT_EQ(fixed->dwFileVersionMS, (3u << 16) | 1u);
    EXPECT_EQ(fixed->dwFileVersionLS, (4u << 16) | 1u);
    EXPECT_EQ(fixed->dwFileType, VFT_DLL);

    // Four bytes are one language and code page pair.
    ASSERT_TRUE(VerQueryValue(kGermanBlock.data(), "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    // Read byte by byte, which needs no alignment and checks that the low byte of each word comes
    // first.
    const auto* words = static_cast<const unsigned char*>(value);
    EXPECT_EQ(words[0] | (words[1] << 8), 0x0407);
    EXPECT_EQ(words[2] | (words[3] << 8), 0x04E4);

    // Table key and string name are matched without regard to case. The length of 6 counts the
    // terminator after "Probe".
    ASSERT_TRUE(VerQueryValue(kGermanBlock.data(), "\\StringFileInfo\\040704e4\\productname", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "Probe");
    EXPECT_EQ(length, 6u);

    // Three ways to miss: a table that is not there, a name that is not in the table, and a path
    // that goes on below a string.
    EXPECT_FALSE(VerQueryValue(kGermanBlock.data(), "\\StringFileInfo\\040904B0\\ProductName", &value, &length));
    EXPECT_FALSE(VerQueryValue(kGermanBlock.data(), "\\StringFileInfo\\040704E4\\Comments", &value, &length));
    EXPECT_FALSE(VerQueryValue(kGermanBlock.data(), "\\StringFileInfo\\040704E4\\ProductName\\x", &value, &length));
}

TEST(VersionBlockTest, ProductVersionFallsBackToTheFirstTranslation)
{
    // The old text shows that success replaces the result and, further down, that failure empties
    // it.
    CString text = "stale";
    EXPECT_TRUE(OSPQueryProductVersion(kGermanBlock.data(), text));
    EXPECT_STREQ(text, "3.1.4.1");

    text = "stale";
    EXPECT_FALSE(OSPQueryProductVersion(kNoProductBlock.data(), text));
    EXPECT_TRUE(text.IsEmpty());
}

TEST(VersionBlockTest, RefusesDamagedBlocksAndNotes)
{
    // Works on a copy, because the block is a shared constant. Spoiling its first byte is enough
    // to make even the root query fail.
    auto damaged = kGermanBlock;
    damaged[0] = 'X';
    void* value = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValue(damaged.data(), "\\", &value, &length));

    // A note whose stated size runs past its section is not read.
    unsigned char note[12 + 12 + 16] = {10, 0, 0, 0, 0xFF, 0, 0, 0, 1, 0, 0, 0, 'Q', 'u', 'i', 'l', 'l', 'm', 'o', 's', 's'};
    // The array has 40 bytes: a 12-byte header, the name of 10 padded to 12, and 16 left over. The
    // header claims 255 bytes of data, so reading it would run past the end.
    EXPECT_FALSE(qm::platform::FindVersionNote(note).has_value());
}

TEST(FileVersionTest, ReadsOwnVersionFromTheFileOnDisk)
{
    EXPECT_STREQ(OSPGetFileProductVersion(OwnFile().c_str()), kOwnProductVersion);
    // Both forms come from one version: the string keeps its three parts, while in the numbers the
    // third is 0 and 15 comes last, as OSPParseVersionText fills them.
    EXPECT_STREQ(OSPGetFileVersionText(OwnFile().c_str()), "Version 7 (7.2.0.15)");
    EXPECT_STREQ(OSPFormatFileVersion(OwnFile().c_str(), "v%1.%2 (%4)"), "v7.2 (15)");
    EXPECT_STREQ(OSPGetApplicationVersionText(), "Version 7 (7.2.0.15)");

    DWORD n[4] = {};
    ASSERT_TRUE(OSPGetFileVersionNumbers(OwnFile().c_str(), n[0], n[1], n[2], n[3]));
    EXPECT_EQ(n[0], 7u);
    EXPECT_EQ(n[3], 15u);

    // Starts at 1 to show that the call sets the handle to 0.
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSize(OwnFile().c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfo(OwnFile().c_str(), 0, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValue(block.data(), "\\StringFileInfo\\040904B0\\CompanyName", &value, &length));
    // The quotes inside the name check that they survive the way from the build settings into the
    // block.
    EXPECT_STREQ(static_cast<const char*>(value), "Quillmoss \"Test\" Lab");
    ASSERT_TRUE(VerQueryValue(block.data(), "\\StringFileInfo\\040904B0\\OriginalFilename", &value, &length));
    // Compared with the current file name, so a renamed or copied test binary fails here.
    EXPECT_STREQ(static_cast<const char*>(value), fs::path(OwnFile()).filename().c_str());

    // The block in the running binary is the one on disk.
    const auto own = qm::platform::ThisModuleVersionBlock();
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(std::vector<unsigned char>(own->begin(), own->end()), block);
    // A size one byte too small is refused outright; the block is not cut to fit.
    EXPECT_FALSE(GetFileVersionInfo(OwnFile().c_str(), 0, size - 1, block.data()));
}

TEST(FileVersionTest, TheNoteIsARealElfNote)
{
    // binutils' reader lists the note with its owner and the block's magic.
    const std::string notes = RunCommand("readelf -n '" + OwnFile() + "' 2>/dev/null");
    // RunCommand gives an empty string when readelf is not installed, so empty output is taken as
    // a missing tool and not as a missing note.
    QM_REQUIRE_PEER(!notes.empty(), "readelf");
    EXPECT_NE(notes.find("Quillmoss"), std::string::npos);
    EXPECT_NE(notes.find("51 4d 56 49"), std::string::npos) << notes;
}

TEST(FileVersionTest, FilesWithoutVersionDataAreUnknown)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("qm-version-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string text = (folder / "notes.txt").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is queried.
    std::ofstream(text) << "no version here";

    // Each kind of failure has its own error code: not an ELF file, no file at all, and a proper
    // ELF file without the note. The text functions treat all three alike.
    const struct {
        std::string path;
        DWORD error;
    } cases[] = {
        {text, ERROR_BAD_EXE_FORMAT},
        {(folder / "missing.so").string(), ERROR_FILE_NOT_FOUND},
        {fs::exists("/usr/bin/true") ? "/usr/bin/true" : "/bin/true", ERROR_NOT_FOUND},  // ELF, none of ours
    };
    for (const auto& c : cases) {
        // Clears the code left by the previous case, which could otherwise pass for this one's.
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSize(c.path.c_str(), nullptr), 0u) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        EXPECT_STREQ(OSPGetFileProductVersion(c.path.c_str()), "");
        EXPECT_STREQ(OSPFormatFileVersion(c.path.c_str(), "%s"), "<Unknown Version>");
        DWORD n[4] = {1, 1, 1, 1};
        EXPECT_FALSE(OSPGetFileVersionNumbers(c.path.c_str(), n[0], n[1], n[2], n[3]));
        // The numbers start at 1, and the combined value is 0 only if the failed call cleared all
        // four.
        EXPECT_EQ(n[0] | n[1] | n[2] | n[3], 0u);
    }
    // The loop uses only EXPECT checks, so a failed one does not skip this cleanup.
    fs::remove_all(folder);
}

}  // namespace version_info_test

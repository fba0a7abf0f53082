/*
 * Checks whole-file and mapped-file access, base64 decoding, UTF-16 to UTF-8 conversion, resource
 * loading and the raising of system errors. The file tests share a fixture that gives each test
 * its own temporary folder and turns a thrown std::system_error into its HRESULT, so failures
 * compare as plain numbers. The later tests take the same decoding through the exported C-style
 * function, then follow a thread error value from SetLastError through the exception to the
 * recorded error object. File names go in as both UTF-8 and UTF-16 strings. The fork, resource
 * limit and sparse file calls need a POSIX system, while the expected codes are Windows-style.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/codepage.h"
#include "platform/win_error.h"
#include "Ko/RuntimeUtils.h"
#include "runtime_utils.h"

namespace runtime_utils_test {

namespace fs = std::filesystem;

// Googletest builds a new fixture object for each test, so files of one test can't be seen by
// another. TearDown also runs after a failed SetUp; m_folder is then still empty and remove_all
// finds nothing to delete.
class RuntimeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ko-runtime-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // folder name is only valid after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string PathOf(const char* name) const { return (m_folder / name).string(); }
    std::u16string WidePathOf(const char* name) const { return qm::platform::Utf8ToUtf16(PathOf(name)); }
    void Put(const char* name, const std::string& content) const
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller opens it again.
        std::ofstream(PathOf(name), std::ios::binary) << content;
    }

    // The HRESULT a raised system error carries; 0 when nothing was raised.
    template <class Body>
    static HRESULT RaisedCode(Body&& body)
    {
        // Only std::system_error is caught; another exception type escapes and fails the test. A
        // result of 0 never equals the failure codes expected by callers, so a call that raises
        // nothing fails the comparison too.
        try {
            body();
        } catch (const std::system_error& e) {
            return e.code().value();
        }
        return 0;
    }

    fs::path m_folder;
};

// A whole-file write that fails partway keeps the old content and leaves no
// temporary file behind. The failure comes from a file-size limit in a child.
TEST_F(RuntimeFiles, FailedWholeFileWriteKeepsTheOldFile)
{
    Put("settings.bin", "old content");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the size limit sends SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write call fails with an error instead and the code under test gets
        // to handle it.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        // The limit is lowered in the child because it would otherwise bind the whole test
        // process, and an unprivileged process can't raise a hard limit again.
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(100000, 'n');
        try {
            Vu::WriteWholeFile(PathOf("settings.bin"), big.data(), big.size());
        } catch (const std::system_error&) {
            // _exit skips exit handlers and destructors, so the child neither runs the fixture's
            // TearDown on the shared folder nor reports test results of its own. Status 0 stands
            // for "the error was raised", 1 for "the write claimed success".
            _exit(0);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not report its failure";
    std::ifstream in(PathOf("settings.bin"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old content");
    // One entry means that settings.bin is alone in the folder; a leftover temporary file would
    // make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator{}), 1);
}

TEST_F(RuntimeFiles, WholeFilesRoundTrip)
{
    std::string content(70000, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values before repeating, zero bytes
    // and line ends included, so text-mode translation or stopping at a NUL would show.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    Vu::WriteWholeFile(PathOf("data.bin"), content.data(), content.size());
    const Vu::Bytes back = Vu::ReadWholeFile(WidePathOf("data.bin"));
    ASSERT_EQ(back.size(), content.size());
    EXPECT_EQ(std::memcmp(back.data(), content.data(), content.size()), 0);

    // Writing zero bytes leaves an empty file in place of the old content.
    Vu::WriteWholeFile(WidePathOf("data.bin"), "", 0);
    EXPECT_EQ(fs::file_size(PathOf("data.bin")), 0u);
    EXPECT_TRUE(Vu::ReadWholeFile(PathOf("data.bin")).empty());
}

TEST_F(RuntimeFiles, FailuresRaiseTheSystemError)
{
    EXPECT_EQ(RaisedCode([&] { Vu::ReadWholeFile(PathOf("missing")); }), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // Reading a folder reports access denied rather than a missing file.
    EXPECT_EQ(RaisedCode([&] { Vu::ReadWholeFile(m_folder.string()); }), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RaisedCode([&] { Vu::WriteWholeFile(PathOf("no/such/folder"), "x", 1); }),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(RuntimeFiles, FilesOfFourGibibytesOrMoreAreRefusedNotCut)
{
    // Sparse: 4.5 GiB of size, hardly any disk.
    const std::string path = PathOf("huge.bin");
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // 9 << 29 is 9 times 512 MiB, or 4.5 GiB. Cut to 32 bits, that size would look like a
    // plausible 512 MiB, which is why the refusal has to be explicit.
    ASSERT_EQ(ftruncate(fd, (off_t{9} << 29)), 0);
    close(fd);
    const HRESULT tooLarge = HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(RaisedCode([&] { Vu::ReadWholeFile(path); }), tooLarge);
    EXPECT_EQ(RaisedCode([&] { Vu::OpenMappedFile(WidePathOf("huge.bin"), 0, false, Vu::MappedOpenExisting); }),
              tooLarge);
    // Exactly 4 GiB is one byte too many as well.
    ASSERT_EQ(truncate(path.c_str(), off_t{1} << 32), 0);
    EXPECT_EQ(RaisedCode([&] { Vu::ReadWholeFile(path); }), tooLarge);
    // A view of a given size within such a file is still allowed.
    const Vu::MappedFileRef head = Vu::OpenMappedFile(WidePathOf("huge.bin"), 4096, false, Vu::MappedOpenExisting);
    EXPECT_EQ(head->size, 4096u);
}

TEST_F(RuntimeFiles, MappedFiles)
{
    Put("image.dcm", "DICM-content");
    {
        // A requested size of 0 maps the whole file, here the 12 bytes of "DICM-content".
        const Vu::MappedFileRef map = Vu::OpenMappedFile(WidePathOf("image.dcm"), 0, false, Vu::MappedOpenExisting);
        ASSERT_EQ(map->size, 12u);
        EXPECT_EQ(std::string(static_cast<const char*>(map->view), map->size), "DICM-content");
        EXPECT_EQ(map->flags, Vu::MappedFile::kMappedFlag);
        EXPECT_EQ(map->path, WidePathOf("image.dcm"));
        const Vu::MappedFileRef shared = map;
        EXPECT_EQ(map->referenceCount.load(), 2);

        char buffer[8];
        // Successive reads advance a position kept with the mapping: of 12 bytes the first call
        // gives 8, the second the remaining 4, and the third 0 to mark the end.
        EXPECT_EQ(Vu::ReadFromFile(*map.Get(), buffer, sizeof buffer), 8u);
        EXPECT_EQ(Vu::ReadFromFile(*map.Get(), buffer, sizeof buffer), 4u);
        EXPECT_EQ(Vu::ReadFromFile(*map.Get(), buffer, sizeof buffer), 0u);
    }
    {
        // A writable view larger than the file grows it; writes reach the file.
        const Vu::MappedFileRef map = Vu::OpenMappedFile(WidePathOf("new.bin"), 100, true, Vu::MappedCreateAlways);
        std::memcpy(map->view, "written", 7);
    }
    // The size and content are checked after the inner scope has released the only reference to
    // the mapping. Index 6 is the last letter of "written".
    EXPECT_EQ(fs::file_size(PathOf("new.bin")), 100u);
    EXPECT_EQ(Vu::ReadWholeFile(PathOf("new.bin"))[6], 'n');

    EXPECT_EQ(RaisedCode([&] { Vu::OpenMappedFile(WidePathOf("new.bin"), 0, true, Vu::MappedCreateNew); }),
              HRESULT_FROM_WIN32(ERROR_FILE_EXISTS));
    EXPECT_EQ(RaisedCode([&] { Vu::OpenMappedFile(WidePathOf("none"), 0, false, Vu::MappedOpenExisting); }),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    Put("empty", "");
    // With no size requested, an empty file offers nothing to map, so this is an error and not an
    // empty view.
    EXPECT_EQ(RaisedCode([&] { Vu::OpenMappedFile(WidePathOf("empty"), 0, false, 7); }),
              HRESULT_FROM_WIN32(ERROR_FILE_INVALID));
}

// One decoding example. The expected bytes are a C string, so they can't contain a zero byte.
struct Base64Case {
    const char* text;
    const char* bytes;
};

TEST(RuntimeText, Base64DecodingStopsAtTheFirstForeignCharacter)
{
    // Each character carries 6 bits and only full bytes come out: "TW" has 12 bits and gives "M",
    // while "T" has 6 and gives nothing. Padding is optional, and it ends decoding like a foreign
    // character, so "TWFu=TWFu" stops after "Man".
    const Base64Case cases[] = {
        {"TWFu", "Man"},     {"TWE=", "Ma"},  {"TW", "M"},      {"T", ""},           {"TW Fu", "M"},
        {"TWFuTWFu", "ManMan"}, {"", ""},     {"TWFu\xC3\xA9TWFu", "Man"}, {"SGVsbG8sIHdvcmxkIQ==", "Hello, world!"},
        {"TWFu=TWFu", "Man"},
    };
    for (const auto& c : cases) {
        const Vu::Bytes out = Vu::Base64Decode(c.text, std::strlen(c.text));
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.text;
    }
    const Vu::Bytes binary = Vu::Base64Decode("//79", 4);
    EXPECT_EQ(binary, (Vu::Bytes{0xFF, 0xFE, 0xFD}));
    EXPECT_TRUE(Vu::Base64Decode(nullptr, 5).empty());
}

TEST(RuntimeText, Utf16ToUtf8)
{
    const char16_t text[] = u"Gr\u00FC\u00DFe \U0001F600";
    // A length of -1 means up to the terminator. The surrogate pair becomes one four-byte
    // sequence. The expected literal is split before "e" because the hex escape would otherwise
    // take that letter as another digit.
    EXPECT_EQ(Vu::ToUtf8(text, -1), "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80");
    // A length that isn't negative counts UTF-16 units, so 2 ends before the first non-ASCII
    // letter.
    EXPECT_EQ(Vu::ToUtf8(text, 2), "Gr");
    EXPECT_EQ(Vu::ToUtf8(nullptr, -1), "");
    EXPECT_EQ(Vu::ToUtf8(u"", -1), "");
}

TEST(RuntimeText, MissingResourceGivesNoBytes)
{
    EXPECT_TRUE(Vu::LoadResourceBytes(nullptr, 4711, "BITMAP").empty());
    EXPECT_TRUE(Vu::LoadResourceBytes("no-such-module", 1, "BITMAP").empty());
}

}  // namespace runtime_utils_test

namespace runtime_utils_test {

TEST(RuntimeExports, Base64DecodeIntoABuffer)
{
    Ko::Buffer buffer;
    ASSERT_EQ(Ko_Base64Decode("TWFuTWE=", 8, buffer.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(buffer.GetSize(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), 5), "ManMa");
    // The given length decides, not the terminator: two characters yield one byte.
    ASSERT_EQ(Ko_Base64Decode("TWFu", 2, buffer.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(buffer.GetSize(), 1u);
    // Empty input succeeds with a buffer of size zero, whereas a null text is an invalid argument.
    // Vu::Base64Decode differs here and answers null with an empty result.
    ASSERT_EQ(Ko_Base64Decode("", 0, buffer.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(Ko_Base64Decode(nullptr, 4, buffer.ReleaseAndGetAddressOf()), E_INVALIDARG);
    EXPECT_EQ(Ko_Base64Decode("TWFu", 4, nullptr), E_INVALIDARG);
}

}  // namespace runtime_utils_test

#include "kocore/error.h"
#include "time_helpers.h"

namespace runtime_utils_test {

// The code RaiseLastError raises for a thread error value; 0 if nothing was raised.
int RaisedFor(DWORD lastError)
{
    SetLastError(lastError);
    try {
        Vu::RaiseLastError();
    } catch (const std::system_error& e) {
        return e.code().value();
    }
    return 0;
}

TEST(RuntimeErrors, LastErrorIsRaisedAsItsHresult)
{
    // Error 5 goes into the low 16 bits under the prefix 0x8007. The number is spelled out so that
    // the check doesn't depend on the conversion macro.
    EXPECT_EQ(RaisedFor(ERROR_ACCESS_DENIED), static_cast<int>(0x80070005u));
    // No code left behind still raises a failure.
    EXPECT_EQ(RaisedFor(ERROR_SUCCESS), E_FAIL);

    // Caught at an entry point, it is recorded with the system category.
    SetLastError(ERROR_FILE_NOT_FOUND);
    // Guarded turns the exception into a plain E_FAIL; the precise code survives only in the
    // recorded error read below. The lambda states its return type because its body has no return
    // statement to deduce it from.
    EXPECT_EQ(Vu::Guarded([]() -> HRESULT { Vu::RaiseLastError(); }), E_FAIL);
    Ko::Error recorded;
    ASSERT_NE(recorded.Get(), nullptr);
    EXPECT_EQ(recorded->GetCode(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(recorded->GetCategory(), Ko::ErrorCategorySystem);
}

}  // namespace runtime_utils_test

#include "utility/small_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/known_folders.h"
#include "platform/shell_open.h"
#include "platform/sync.h"
#include "utility/last_error.h"
#include "utility/shell_open.h"
#include "utility/support_response.h"

namespace fs = std::filesystem;

namespace small_services_test {

class SmallServicesFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qm-small-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

std::string Hex(const BYTE* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string RunPython(const std::string& script)
{
    std::string command = "python3 -c '" + script + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    if (!pipe)
        return output;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe.get()) != nullptr)
        output += buffer;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

// Published RC4 test vectors (the key stream XORed with zero bytes, and the
// classic "Key"/"Plaintext" pair).
TEST(RC4, PublishedVectorsAndRoundTrip)
{
    struct Case {
        std::string key;
        std::string plain;
        const char* cipherHex;
    };
    const Case cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
    };
    for (const Case& c : cases) {
        std::string buffer = c.plain;
        BYTE* bytes = reinterpret_cast<BYTE*>(buffer.data());
        const BYTE* key = reinterpret_cast<const BYTE*>(c.key.data());
        EXPECT_EQ(OSPRC4(bytes, static_cast<DWORD>(buffer.size()), key, static_cast<DWORD>(c.key.size())),
                  buffer.size());
        EXPECT_EQ(Hex(bytes, buffer.size()), c.cipherHex) << c.key;
        OSPRC4(bytes, static_cast<DWORD>(buffer.size()), key, static_cast<DWORD>(c.key.size()));
        EXPECT_EQ(buffer, c.plain);
    }
    // RFC 6229: 40-bit key 0102030405, first key-stream bytes.
    BYTE zeros[8] = {};
    const BYTE key[] = {1, 2, 3, 4, 5};
    OSPRC4(zeros, sizeof(zeros), key, sizeof(key));
    EXPECT_EQ(Hex(zeros, sizeof(zeros)), "b2396305f03dc027");
    BYTE one = 7;
    EXPECT_EQ(OSPRC4(&one, 1, key, 0), 0u);
    EXPECT_EQ(one, 7);
}

TEST_F(SmallServicesFolder, FileChangeWatchSeesSizeAndTime)
{
    const std::string path = (root / "Configuration.CFG").string();
    std::ofstream(path) << "one";
    COSPFileChangeWatch watch;
    watch.SetFile(path.c_str());
    EXPECT_STREQ(watch.GetPath(), path.c_str());
    EXPECT_FALSE(watch.HasChanged());

    std::ofstream(path) << "three";
    EXPECT_TRUE(watch.HasChanged());
    watch.Refresh();
    EXPECT_FALSE(watch.HasChanged());

    // Same size, another time.
    std::ofstream(path) << "seven";
    struct utimbuf times = {1000000000, 1000000000};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    EXPECT_TRUE(watch.HasChanged());
    watch.Refresh();

    // Read-only is an attribute change.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_TRUE(watch.HasChanged());
    watch.Refresh();

    fs::remove(path);
    EXPECT_TRUE(watch.HasChanged());
    watch.Refresh();
    EXPECT_FALSE(watch.HasChanged());
}

class SupportSecret : public SmallServicesFolder {
protected:
    void SetUp() override
    {
        SmallServicesFolder::SetUp();
        qm::platform::SetDataRootOverride(root.string());
    }
    void TearDown() override
    {
        qm::platform::SetDataRootOverride(std::string());
        SmallServicesFolder::TearDown();
    }
    static const BYTE* Secret() { return reinterpret_cast<const BYTE*>("installation-secret-0123456789"); }
    static constexpr DWORD kSecretLength = 30;
};

TEST_F(SupportSecret, WithoutSecretTheResetPathIsOff)
{
    DWORD response = 99;
    OSPLastError.Empty();
    EXPECT_FALSE(OSPSupportResponse(1, 2, 3, 4, response));
    EXPECT_EQ(response, 0u);
    EXPECT_FALSE(OSPLastError.IsEmpty());
}

// The response is HMAC-SHA-256 as python's hmac module computes it.
TEST_F(SupportSecret, ResponseIsTheKeyedMacOfTheChallenge)
{
    ASSERT_TRUE(OSPInstallSupportSecret(Secret(), kSecretLength));
    const std::string path = OSPGetSupportSecretPath().GetString();
    EXPECT_EQ(path, (root / "Configs" / "SupportSecret.key").string());
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    DWORD response = 0;
    ASSERT_TRUE(OSPSupportResponse(0x12345678, 1, 0xFFFFFFFF, 42, response));
    const std::string expected = RunPython(
        "import hmac, hashlib, struct\n"
        "key = open(\"" + path + "\", \"rb\").read()\n"
        "mac = hmac.new(key, struct.pack(\"<4I\", 0x12345678, 1, 0xFFFFFFFF, 42), hashlib.sha256).digest()\n"
        "print(struct.unpack(\">I\", mac[:4])[0])");
    EXPECT_EQ(std::to_string(response), expected);

    // Every input counts.
    DWORD other = 0;
    ASSERT_TRUE(OSPSupportResponse(0x12345678, 1, 0xFFFFFFFF, 43, other));
    EXPECT_NE(other, response);
    // Another installation answers differently.
    ASSERT_TRUE(OSPInstallSupportSecret(reinterpret_cast<const BYTE*>("another-installation-secret!!"), 29));
    ASSERT_TRUE(OSPSupportResponse(0x12345678, 1, 0xFFFFFFFF, 42, other));
    EXPECT_NE(other, response);
}

TEST_F(SupportSecret, SecretOthersCanReadIsRefused)
{
    ASSERT_TRUE(OSPInstallSupportSecret(Secret(), kSecretLength));
    const std::string path = OSPGetSupportSecretPath().GetString();
    DWORD response = 0;
    for (mode_t mode : {0640, 0604, 0660}) {
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        EXPECT_FALSE(OSPSupportResponse(1, 2, 3, 4, response)) << std::oct << mode;
    }
    ASSERT_EQ(chmod(path.c_str(), 0400), 0);
    EXPECT_TRUE(OSPSupportResponse(1, 2, 3, 4, response));
}

TEST_F(SupportSecret, LinksAndShortSecretsAreRefused)
{
    const fs::path configs = root / "Configs";
    fs::create_directories(configs);
    const fs::path real = root / "elsewhere.key";
    {
        std::ofstream(real) << "installation-secret-0123456789";
    }
    chmod(real.c_str(), 0600);
    fs::create_symlink(real, configs / "SupportSecret.key");
    DWORD response = 0;
    EXPECT_FALSE(OSPSupportResponse(1, 2, 3, 4, response));

    EXPECT_FALSE(OSPInstallSupportSecret(Secret(), kSupportSecretMinimumLength - 1));
    fs::remove(configs / "SupportSecret.key");
    {
        std::ofstream(configs / "SupportSecret.key") << "short";
    }
    chmod((configs / "SupportSecret.key").c_str(), 0600);
    EXPECT_FALSE(OSPSupportResponse(1, 2, 3, 4, response));
}

class ShellOpen : public SmallServicesFolder {
protected:
    void TearDown() override
    {
        qm::platform::SetShellHandlerProgram(std::string());
        SmallServicesFolder::TearDown();
    }
    // A program that writes its arguments, one a line, to output and exits
    // with code.
    std::string WriteRecorder(const char* name, const fs::path& output, int code)
    {
        const fs::path path = root / name;
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << output.string() << "'\nexit " << code
                            << "\n";
        chmod(path.c_str(), 0755);
        return path.string();
    }
    static std::string ReadAll(const fs::path& path)
    {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
};

TEST_F(ShellOpen, MissingFileOrPathGivesTheirTexts)
{
    COSPShellExecute shell;
    const std::string missing = (root / "missing.pdf").string();
    EXPECT_FALSE(shell.Open(missing.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_EQ(shell.GetResult(), SE_ERR_FNF);
    EXPECT_EQ(std::string(OSPLastError.GetString()), "Unable to find the file '" + missing + "'");

    const std::string noFolder = (root / "no-folder" / "x.pdf").string();
    EXPECT_FALSE(shell.Open(noFolder.c_str(), "", "", SW_SHOW));
    EXPECT_EQ(shell.GetResult(), SE_ERR_PNF);
    EXPECT_EQ(std::string(OSPLastError.GetString()), "Unable to find the path '" + noFolder + "'");

    // A success leaves the text as it was.
    OSPLastError = "earlier";
    const std::string program = WriteRecorder("ok.sh", root / "out.txt", 0);
    EXPECT_TRUE(shell.OpenAndWait(program.c_str(), nullptr, nullptr, SW_SHOW, INFINITE));
    EXPECT_STREQ(OSPLastError, "earlier");
}

TEST_F(ShellOpen, ProgramsRunWithTheirParametersAsArguments)
{
    const fs::path output = root / "arguments.txt";
    const std::string program = WriteRecorder("record args.sh", output, 0);
    COSPShellExecute shell;
    ASSERT_TRUE(shell.OpenAndWait(program.c_str(), "\"two words\" semi;colon $(nothing)", root.c_str(), SW_SHOW,
                                  INFINITE));
    EXPECT_GT(shell.GetResult(), 32);
    EXPECT_EQ(ReadAll(output), "two words\nsemi;colon\n$(nothing)\n");

    // Relative to the folder.
    fs::remove(output);
    ASSERT_TRUE(shell.OpenAndWait("record args.sh", "x", root.c_str(), SW_SHOW, INFINITE));
    EXPECT_EQ(ReadAll(output), "x\n");
}

TEST_F(ShellOpen, OpenAndWaitWithZeroReturnsAtOnce)
{
    const fs::path gate = root / "gate";
    const fs::path done = root / "done";
    const fs::path path = root / "slow.sh";
    std::ofstream(path) << "#!/bin/sh\nwhile [ ! -e '" << gate.string() << "' ]; do sleep 0.05; done\ntouch '"
                        << done.string() << "'\n";
    chmod(path.c_str(), 0755);
    COSPShellExecute shell;
    EXPECT_TRUE(shell.OpenAndWait(path.c_str(), nullptr, nullptr, SW_SHOW, 0));
    // It returned while the program still waits for its gate.
    EXPECT_FALSE(fs::exists(done));
    std::ofstream(gate) << "";
    for (int i = 0; i < 200 && !fs::exists(done); ++i)
        Sleep(50);
    EXPECT_TRUE(fs::exists(done));
}

TEST_F(ShellOpen, DocumentsAndUrlsGoToTheHandler)
{
    const fs::path output = root / "handler.txt";
    qm::platform::SetShellHandlerProgram(WriteRecorder("handler.sh", output, 0));
    const fs::path document = root / "report; rm -rf x.pdf";
    std::ofstream(document) << "%PDF";
    COSPShellExecute shell;
    ASSERT_TRUE(shell.Open(document.c_str(), "ignored", nullptr, SW_SHOW));
    for (int i = 0; i < 200 && ReadAll(output).empty(); ++i)
        Sleep(20);
    EXPECT_EQ(ReadAll(output), document.string() + "\n");

    fs::remove(output);
    ASSERT_TRUE(shell.OpenAndWait("https://example.org/a?b=1&c=2", nullptr, nullptr, SW_SHOW, INFINITE));
    EXPECT_EQ(ReadAll(output), "https://example.org/a?b=1&c=2\n");
}

TEST_F(ShellOpen, HandlerWithoutAnApplicationMeansNoAssociation)
{
    qm::platform::SetShellHandlerProgram(WriteRecorder("handler.sh", root / "handler.txt", 3));
    const fs::path document = root / "image.xyz";
    std::ofstream(document) << "?";
    COSPShellExecute shell;
    EXPECT_FALSE(shell.Open(document.c_str(), nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(shell.GetResult(), SE_ERR_NOASSOC);
    EXPECT_STREQ(OSPLastError, "No file association was found");

    qm::platform::SetShellHandlerProgram((root / "no-such-handler").string());
    EXPECT_FALSE(shell.Open(document.c_str(), nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(shell.GetResult(), SE_ERR_NOASSOC);
}

TEST(ShellErrorTexts, ByResult)
{
    struct Case {
        INT_PTR result;
        const char* text;
    };
    const Case cases[] = {
        {0, "General error occurred.  Either the specified file did not exist, or you may not have permission to "
            "run/open the specified file, or the Operating System is out of memory or resources"},
        {5, "Access to the file is denied"},
        {11, "Invalid EXE file specified"},
        {26, "Sharing violation"},
        {27, "No file association was found"},
        {29, "Unable to start application"},
        {32, "unchanged"},
        {42, "unchanged"},
    };
    for (const Case& c : cases) {
        COSPShellExecute shell;
        shell.SetResult(c.result);
        OSPLastError = "unchanged";
        shell.SetErrorText("f");
        EXPECT_STREQ(OSPLastError, c.text) << c.result;
    }
}

}  // namespace small_services_test

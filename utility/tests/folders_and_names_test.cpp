#include "utility/folders_names.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/user_names.h"
#include "utility/folders_names_volumes.h"

namespace folders_and_names_test {

namespace fs = std::filesystem;

// A fresh data root, XDG folders, temporary folder and session for each test;
// the variables are restored and the kept folders forgotten afterwards.
class FoldersAndNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-folders-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        Set("QUILLMOSS_DATA_ROOT", Under("root"));
        Set("XDG_DATA_HOME", Under("data"));
        Set("XDG_CONFIG_HOME", Under("config"));
        Set("HOME", Under("home"));
        Set("TMPDIR", Under("tmp") + "/");
        Set("CLIENTNAME", std::nullopt);
        Set("REMOTE_HOST", std::nullopt);
        Set("SSH_CLIENT", std::nullopt);
        Set("SSH_CONNECTION", std::nullopt);
        Set("CommonProgramFiles", std::nullopt);
        fs::create_directories(Under("tmp"));
        OSPClearFolderCache();
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        OSPClearFolderCache();
        fs::remove_all(m_folder);
    }
    void Set(const std::string& name, const std::optional<std::string>& value)
    {
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::string Under(const char* relative) const { return (m_folder / relative).string(); }

    fs::path m_folder;
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST_F(FoldersAndNamesTest, TheProgramFileAndModule)
{
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    const CString folder = OSPGetApplicationFolder();
    const CString name = OSPGetApplicationFileName();
    EXPECT_EQ(name, executable.filename().string().c_str());
    EXPECT_TRUE(fs::equivalent(fs::path(folder.GetString()) / name.GetString(), executable));
    EXPECT_NE(folder.Right(1), "/");

    // The utility library is linked into this program, so the module is it.
    EXPECT_EQ(OSPGetModuleFileName(), executable.string().c_str());
    EXPECT_EQ(OSPGetModuleFolder(), executable.parent_path().string().c_str());
}

TEST_F(FoldersAndNamesTest, SystemFoldersAreKeptOnceComputed)
{
    EXPECT_EQ(OSPGetTempFolder(), Under("tmp").c_str());  // no trailing separator
    EXPECT_EQ(OSPGetWindowsFolder(), Under("root").c_str());
    EXPECT_EQ(OSPGetSystemFolder(), Under("root/Bin").c_str());

    Set("TMPDIR", Under("other"));
    EXPECT_EQ(OSPGetTempFolder(), Under("tmp").c_str());  // still the kept one
    OSPClearFolderCache();
    EXPECT_EQ(OSPGetTempFolder(), Under("other").c_str());

    Set("TMPDIR", Under("a") + "/./b/./");
    OSPClearFolderCache();
    EXPECT_EQ(OSPGetTempFolder(), Under("a/b").c_str());
}

TEST_F(FoldersAndNamesTest, ProgramDataAndTheMakersFolders)
{
    EXPECT_EQ(OSPGetProgramDataFolder(), Under("data").c_str());
    EXPECT_TRUE(fs::is_directory(Under("data")));  // created when missing
    EXPECT_EQ(OSPGetProgramDataSubfolder("Sub"), Under("data/Sub").c_str());
    EXPECT_EQ(OSPGetProgramDataSubfolder(""), Under("data").c_str());
    EXPECT_EQ(OSPGetProgramDataSubfolder(nullptr), Under("data").c_str());
    EXPECT_EQ(OSPGetMakerDataFolder(), Under("data/Orvane").c_str());
    EXPECT_EQ(OSPGetMakerDataSubfolder("QuillmossKRM"), Under("data/Orvane/QuillmossKRM").c_str());
    EXPECT_EQ(OSPGetMakerDataSubfolder(""), Under("data/Orvane").c_str());
}

TEST_F(FoldersAndNamesTest, ShellFolders)
{
    EXPECT_EQ(OSPGetUserAppDataFolder(), Under("config").c_str());
    EXPECT_EQ(OSPGetCommonAppDataFolder(), Under("data").c_str());
    EXPECT_EQ(OSPGetCommonDocumentsFolder(), Under("home/Public").c_str());
    EXPECT_EQ(OSPGetCommonFavoritesFolder(), ".");  // none on this desktop
}

TEST_F(FoldersAndNamesTest, CommonFilesFolder)
{
    const struct {
        std::optional<std::string> variable;
        bool create;
        std::string expected;
    } table[] = {
        {Under("common/"), true, Under("common")},
        {Under("absent"), false, "."},
        {std::nullopt, true, Under("data")},  // the common program files known folder
        {std::nullopt, false, "."},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.expected);
        fs::remove_all(Under("common"));
        fs::remove_all(Under("data"));
        if (row.create)
            fs::create_directories(row.variable ? *row.variable : Under("data"));
        Set("CommonProgramFiles", row.variable);
        OSPClearFolderCache();
        EXPECT_EQ(OSPGetCommonFilesFolder(), row.expected.c_str());
    }
}

TEST_F(FoldersAndNamesTest, UserAndComputerNames)
{
    EXPECT_EQ(OSPGetUserName(), qm::platform::UserName().c_str());
    EXPECT_FALSE(OSPGetUserName().IsEmpty());
    const CString computer = qm::platform::ComputerName().c_str();
    EXPECT_EQ(OSPGetDefaultComputerName(), computer);
    EXPECT_EQ(OSPGetComputerName(FALSE), computer);
}

TEST_F(FoldersAndNamesTest, RemoteClientNames)
{
    const CString computer = qm::platform::ComputerName().c_str();
    const struct {
        std::optional<std::string> clientName;
        std::optional<std::string> sshClient;
        const char* expected;
    } table[] = {
        {"Console", std::nullopt, ""},
        {"console", "198.51.100.4 4022 22", "198.51.100.4"},
        {"PC9", "198.51.100.4 4022 22", "PC9"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.expected);
        Set("CLIENTNAME", row.clientName);
        Set("SSH_CLIENT", row.sshClient);
        OSPClearFolderCache();
        EXPECT_EQ(OSPGetClientName(), row.expected);
        const CString preferred = *row.expected ? CString(row.expected) : computer;
        EXPECT_EQ(OSPGetComputerName(TRUE), preferred);
        EXPECT_EQ(OSPGetComputerName(FALSE), computer);
    }
    // Looked up once, even when it stayed empty.
    Set("CLIENTNAME", std::nullopt);
    Set("SSH_CLIENT", std::nullopt);
    OSPClearFolderCache();
    EXPECT_EQ(OSPGetClientName(), "");
    Set("CLIENTNAME", "Later");
    EXPECT_EQ(OSPGetClientName(), "");
}

TEST_F(FoldersAndNamesTest, LocalAddressAndItsText)
{
    const uint32_t address = OSPGetLocalIPAddress();
    const CString text = OSPGetLocalIPAddressText();
    if (address == 0) {
        EXPECT_EQ(text, "0.0.0.0");
        return;
    }
    in_addr parsed{};
    ASSERT_EQ(inet_pton(AF_INET, text, &parsed), 1);
    EXPECT_EQ(parsed.s_addr, address);
    EXPECT_EQ(OSPGetLocalIPAddress(), address);
}

TEST_F(FoldersAndNamesTest, VolumeSerials)
{
    const std::string folder = Under("volume");
    fs::create_directories(folder);
    DWORD expected = 0;
    ASSERT_TRUE(GetVolumeInformation(folder.c_str(), nullptr, 0, &expected, nullptr, nullptr, nullptr, 0));
    ASSERT_NE(expected, 0u);

    CString label;
    DWORD serial = 0;
    ASSERT_TRUE(OSPGetVolumeInformation(folder.c_str(), label, serial));
    EXPECT_EQ(serial, expected);
    EXPECT_EQ(OSPGetVolumeSerial(folder.c_str()), expected);

    // An empty folder: the serial comes from the short-lived file, which goes.
    EXPECT_EQ(OSPGetFolderVolumeSerial(folder.c_str()), expected);
    EXPECT_TRUE(fs::is_empty(folder));
    // A folder with a file answers through that file and writes nothing.
    std::ofstream(folder + "/present.dat") << "x";
    EXPECT_EQ(OSPGetFolderVolumeSerial(folder.c_str()), expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // A folder that cannot be listed gives no serial through a file; the
    // volume it would lie on still has one.
    EXPECT_EQ(OSPGetFolderVolumeSerial(Under("missing").c_str()), 0u);
    EXPECT_EQ(OSPGetVolumeSerial(Under("missing").c_str()), expected);
    EXPECT_EQ(OSPGetFolderVolumeSerial(""), 0u);
    EXPECT_EQ(OSPGetVolumeSerial(nullptr), 0u);
    label = "stale";
    serial = 5;
    EXPECT_FALSE(OSPGetVolumeInformation("", label, serial));
    EXPECT_TRUE(label.IsEmpty());
    EXPECT_EQ(serial, 0u);
}

TEST_F(FoldersAndNamesTest, SystemVolumeSerialTextKeepsItsFirstForm)
{
    const DWORD serial = OSPGetVolumeSerial("/");
    CString padded, plain;
    padded.Format("%08lX", static_cast<unsigned long>(serial));
    plain.Format("%lX", static_cast<unsigned long>(serial));
    const CString first = OSPGetSystemVolumeSerialText(TRUE);
    // Another test in this process may have asked first, in the other form.
    EXPECT_TRUE(first == padded || first == plain) << first.GetString();
    EXPECT_EQ(OSPGetSystemVolumeSerialText(FALSE), first);
}

}  // namespace folders_and_names_test

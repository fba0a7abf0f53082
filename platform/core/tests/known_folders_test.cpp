/*
 * Checks how folder paths and user, computer and client names are derived from the environment.
 * The fixture points HOME, the XDG variables and TMPDIR into a temporary folder, so expected paths
 * can be written relative to it with Under. Tests then shadow single variables with further
 * ScopedVariable objects, whose destructors bring the fixture's values back. Environment and data
 * root override are shared by the whole process, which is why both are put back after each test.
 */
#include "platform/known_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/user_names.h"
#include "platform/win_error.h"

namespace known_folders_test {

namespace fs = std::filesystem;

// Sets an environment variable for one test and restores it afterwards.
class ScopedVariable {
public:
    // The old value is copied before the change, since the pointer from getenv may become invalid
    // once setenv or unsetenv runs. A null value removes the variable, which differs from setting
    // it to "".
    ScopedVariable(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // An empty m_old means the variable did not exist before, so it is removed again and not left
    // behind as an empty string.
    ~ScopedVariable()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly after a later change, so copying
    // is ruled out.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

class KnownFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-folders-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_home = std::make_unique<ScopedVariable>("HOME", (m_folder / "home").c_str());
        m_data = std::make_unique<ScopedVariable>("XDG_DATA_HOME", (m_folder / "data").c_str());
        m_config = std::make_unique<ScopedVariable>("XDG_CONFIG_HOME", (m_folder / "config").c_str());
        // Removes any value inherited from the caller's shell, which would otherwise replace the
        // default root that the tests expect.
        m_root = std::make_unique<ScopedVariable>("QUILLMOSS_DATA_ROOT", nullptr);
        m_temp = std::make_unique<ScopedVariable>("TMPDIR", (m_folder / "tmp").c_str());
    }
    void TearDown() override
    {
        // The override is not an environment variable, so no ScopedVariable undoes it; an empty
        // string clears it. The variables are then restored in reverse order of their creation.
        qm::platform::SetDataRootOverride("");
        m_temp.reset();
        m_root.reset();
        m_config.reset();
        m_data.reset();
        m_home.reset();
        fs::remove_all(m_folder);
    }
    // Keeps a trailing slash in the argument, which the data root test uses to check that DataRoot
    // drops it.
    std::string Under(const char* relative) const { return (m_folder / relative).string(); }

    fs::path m_folder;
    // Held by pointer because the values depend on m_folder, which is known only once SetUp has
    // made the folder.
    std::unique_ptr<ScopedVariable> m_home, m_data, m_config, m_root, m_temp;
};

TEST_F(KnownFoldersTest, TheDataRootAndItsProgramFolders)
{
    using namespace qm::platform;
    EXPECT_EQ(DataRoot(), Under("data/QuillmossKRM"));
    {
        ScopedVariable root("QUILLMOSS_DATA_ROOT", Under("elsewhere/").c_str());
        EXPECT_EQ(DataRoot(), Under("elsewhere"));
        EXPECT_EQ(ProgramFolder(kLogsFolderName), Under("elsewhere/Logs"));
        SetDataRootOverride(Under("option"));
        EXPECT_EQ(DataRoot(), Under("option"));  // the command-line option wins
        // Cleared inside the block, because the loop below expects the default root again, with
        // neither override nor variable in force.
        SetDataRootOverride("");
    }
    for (const char* name : {kBinFolderName, kConfigsFolderName, kLogsFolderName, kDatabasesFolderName})
        EXPECT_EQ(ProgramFolder(name), Under("data/QuillmossKRM/") + name);
}

TEST_F(KnownFoldersTest, XdgFallbacksFollowTheBaseDirectoryRules)
{
    using namespace qm::platform;
    // A relative path and an empty value both count as unset, so the results fall back to folders
    // under HOME.
    ScopedVariable relative("XDG_DATA_HOME", "relative/path");
    ScopedVariable empty("XDG_CONFIG_HOME", "");
    EXPECT_EQ(XdgDataHome(), Under("home/.local/share"));
    EXPECT_EQ(XdgConfigHome(), Under("home/.config"));
    EXPECT_EQ(XdgUserFolder("DOCUMENTS", "Documents"), Under("home/Documents"));

    fs::create_directories(Under("home/.config"));
    std::ofstream(Under("home/.config/user-dirs.dirs")) << "# written by xdg-user-dirs-update\n"
                                                         << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                                         << "XDG_PUBLICSHARE_DIR=\"/srv/public\"\n";
    // The same call gave "home/Documents" before the file existed. It must now give the configured
    // folder, so the earlier answer can't be remembered; $HOME in the entry is expanded.
    EXPECT_EQ(XdgUserFolder("DOCUMENTS", "Documents"), Under("home/Papers"));
    EXPECT_EQ(XdgUserFolder("PUBLICSHARE", "Public"), "/srv/public");
}

TEST_F(KnownFoldersTest, WindowsFoldersWithTheirBufferRules)
{
    char buffer[512];
    DWORD length = GetTempPath(sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer), Under("tmp") + "/");
    EXPECT_EQ(length, std::strlen(buffer));
    char tiny[4] = "abc";
    // The required size is the path plus two: one for the slash that is appended and one for the
    // terminator. The short buffer keeps its old content.
    EXPECT_EQ(GetTempPath(sizeof tiny, tiny), Under("tmp").size() + 2);  // needed, with the terminator
    EXPECT_STREQ(tiny, "abc");
    {
        ScopedVariable none("TMPDIR", nullptr);
        GetTempPath(sizeof buffer, buffer);
        EXPECT_STREQ(buffer, "/tmp/");
    }
    GetWindowsDirectory(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), Under("data/QuillmossKRM"));
    GetSystemDirectory(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), Under("data/QuillmossKRM/Bin"));
}

TEST_F(KnownFoldersTest, KnownFoldersAndSpecialFolderNumbers)
{
    std::string path;
    // Missing folders are reported unless asked to create them.
    EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_CREATE, nullptr, &path), S_OK);
    EXPECT_EQ(path, Under("data"));
    EXPECT_TRUE(fs::is_directory(path));
    // Nothing has created "config" yet; with this flag the path is returned without looking for
    // the folder.
    EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path), S_OK);
    EXPECT_EQ(path, Under("config"));
    EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_Favorites, KF_FLAG_CREATE, nullptr, &path), E_INVALIDARG);

    struct Case {
        int csidl;
        const char* relative;
    };
    // The order of the rows matters little, but their folders overlap: "data" already exists from
    // the call above, and creating one row's folder can also create the parent that another row
    // names.
    const Case table[] = {
        {CSIDL_APPDATA, "config"},
        {CSIDL_COMMON_APPDATA, "data"},
        {CSIDL_LOCAL_APPDATA, "data"},
        {CSIDL_PROGRAM_FILES, "data"},
        {CSIDL_COMMON_DOCUMENTS, "home/Public"},
        {CSIDL_PERSONAL, "home/Documents"},
        {CSIDL_DESKTOPDIRECTORY, "home/Desktop"},
        {CSIDL_STARTMENU, "data/applications"},
        {CSIDL_STARTUP, "config/autostart"},
        {CSIDL_WINDOWS, "data/QuillmossKRM"},
        {CSIDL_SYSTEM, "data/QuillmossKRM/Bin"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.csidl);
        char buffer[MAX_PATH] = {};
        // Has to be read before the calls, since the one with TRUE creates the folder. For a
        // missing folder the sequence is S_FALSE, FALSE, TRUE and finally S_OK, with the path
        // filled in even by the first call.
        const bool existed = fs::is_directory(Under(row.relative));  // some rows share a folder
        EXPECT_EQ(SHGetFolderPath(nullptr, row.csidl, nullptr, 0, buffer), existed ? S_OK : S_FALSE);
        EXPECT_EQ(std::string(buffer), Under(row.relative));
        EXPECT_EQ(SHGetSpecialFolderPath(nullptr, buffer, row.csidl, FALSE), existed ? TRUE : FALSE);
        EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, buffer, row.csidl, TRUE));
        EXPECT_EQ(std::string(buffer), Under(row.relative));
        EXPECT_EQ(SHGetFolderPath(nullptr, row.csidl, nullptr, 0, buffer), S_OK);
    }
    char buffer[MAX_PATH];
    EXPECT_EQ(SHGetFolderPath(nullptr, CSIDL_COMMON_FAVORITES, nullptr, 0, buffer), E_INVALIDARG);
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, buffer, 0x7F, TRUE));
}

TEST(UserNamesTest, UserAndComputerNames)
{
    const std::string user = qm::platform::UserName();
    const std::string computer = qm::platform::ComputerName();
    EXPECT_FALSE(user.empty());
    EXPECT_FALSE(computer.empty());
    // The name is the bare host label, without a domain part.
    EXPECT_EQ(computer.find('.'), std::string::npos);

    char buffer[1025];
    DWORD size = sizeof buffer;
    ASSERT_TRUE(GetUserName(buffer, &size));
    EXPECT_EQ(std::string(buffer), user);
    EXPECT_EQ(size, user.size() + 1);  // GetUserName counts the terminator
    // The size goes in as capacity and comes out as length, so it has to be set again before each
    // call.
    size = sizeof buffer;
    ASSERT_TRUE(GetComputerName(buffer, &size));
    EXPECT_EQ(std::string(buffer), computer);
    EXPECT_EQ(size, computer.size());  // GetComputerName does not

    // One byte holds only the terminator, so no non-empty name fits. The two functions report this
    // with different error codes.
    char tiny[1];
    size = sizeof tiny;
    EXPECT_FALSE(GetUserName(tiny, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, user.size() + 1);
    size = sizeof tiny;
    EXPECT_FALSE(GetComputerName(tiny, &size));
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
}

TEST(UserNamesTest, RemoteClientFromTheSessionEnvironment)
{
    struct Case {
        const char* remoteHost;
        const char* sshClient;
        const char* sshConnection;
        const char* expected;
    };
    // A null entry means the variable is unset. From the SSH variables only the text before the
    // first blank is taken, and REMOTE_HOST wins over SSH_CLIENT when both are present.
    const Case table[] = {
        {nullptr, nullptr, nullptr, ""},
        {nullptr, "192.0.2.7 50022 22", nullptr, "192.0.2.7"},
        {nullptr, nullptr, "2001:db8::5 50022 2001:db8::1 22", "2001:db8::5"},
        {"workstation7", "192.0.2.7 50022 22", nullptr, "workstation7"},
    };
    for (const auto& row : table) {
        // All three variables are set or removed for every row, so a test run inside a real SSH
        // session gives the same answers.
        ScopedVariable host("REMOTE_HOST", row.remoteHost);
        ScopedVariable client("SSH_CLIENT", row.sshClient);
        ScopedVariable connection("SSH_CONNECTION", row.sshConnection);
        EXPECT_EQ(qm::platform::RemoteClientName(), row.expected);
    }
}

}  // namespace known_folders_test

/*
 * Exercises the repository that reads INI settings and derives the names of its per-user and
 * per-computer files. Each test gets a fresh set of redirected folders with a small INI file in
 * it, so nothing depends on the real folders of the machine. A repository starts with the standard
 * folders, takes its settings file through SetPath, and then answers ReadString and ReadInt from
 * that file or from another one named in the call.
 */
#include "utility/settings_repository.h"

#include <gtest/gtest.h>

#include "redirected_user_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/user_names.h"
#include "utility/folders_names.h"

namespace settings_repository_test {

class SettingsRepositoryTest : public ::testing::Test {
protected:
    RedirectedUserFolders m_folder{"qm-repository", "tmp/"};

    void SetUp() override
    {
        // The values cover the cases of number reading: blanks before a number, letters behind it,
        // a sign, no number at all, and the very text that marks a missing key.
        m_ini = (m_folder / "ConfigurationDefaults.INI").string();
        std::ofstream(m_ini) << "[CONFIGURATION]\n"
                                "Language=German\n"
                                "Count= 42abc\n"
                                "Negative=  -17\n"
                                "Word=abc\n"
                                "Sentinel=KEY_NOT_FOUND\n"
                                "[PROXY]\n"
                                "Host=proxy.example\n";
    }
    void TearDown() override
    {
        // Folder names are remembered outside the fixture, so they are dropped here; otherwise the
        // next test could be given the folders of this one.
        OSPClearFolderCache();
    }

    std::string m_ini;
};

TEST_F(SettingsRepositoryTest, TheConstructorKnowsTheStandardFolders)
{
    const COSPRepository repository;
    // Until SetPath is called this holds the application folder, not the name of a file, and there
    // is no per-user file yet.
    EXPECT_EQ(repository.GetSettingsFile(), OSPGetApplicationFolder());
    EXPECT_EQ(repository.GetTempFolder(), (m_folder / "tmp").string().c_str());
    EXPECT_EQ(repository.GetWindowsFolder(), (m_folder / "root").string().c_str());
    EXPECT_EQ(repository.GetSystemFolder(), (m_folder / "root/Bin").string().c_str());
    EXPECT_TRUE(repository.GetUserFile().IsEmpty());
}

TEST_F(SettingsRepositoryTest, PerUserAndPerComputerFileNames)
{
    const std::string user = qm::platform::UserName();
    const std::string computer = qm::platform::ComputerName();
    const struct {
        const char* path;
        std::string userFile;
        std::string computerFile;
    } table[] = {
        {"/opt/App/Bin/Site.INI", "/opt/App/Bin/" + user + "_Site.INI", "/opt/App/Bin/" + computer + "_Site.INI"},
        // A stored Windows path still splits at its last backslash.
        {"C:\\App\\Bin\\Site.INI", "C:\\App\\Bin/" + user + "_Site.INI", "C:\\App\\Bin/" + computer + "_Site.INI"},
        // Without a folder the variants lie beside it, in the current folder.
        {"Site.INI", user + "_Site.INI", computer + "_Site.INI"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        COSPRepository repository;
        EXPECT_TRUE(repository.SetPath(row.path));
        // The path is kept exactly as given, backslashes included; only the derived names are
        // joined with a forward slash.
        EXPECT_EQ(repository.GetSettingsFile(), row.path);
        EXPECT_EQ(repository.GetUserFile(), row.userFile.c_str());
        EXPECT_EQ(repository.GetComputerFile(), row.computerFile.c_str());
    }
}

TEST_F(SettingsRepositoryTest, ReadingTexts)
{
    COSPRepository repository;
    repository.SetPath(m_ini.c_str());
    CString text;
    // Section and key are found whatever their case: the file has CONFIGURATION and Language.
    ASSERT_TRUE(repository.ReadString("configuration", "language", text));
    EXPECT_EQ(text, "German");
    EXPECT_FALSE(repository.ReadString("CONFIGURATION", "Missing", text));
    // A missing key overwrites the text with the marker, so callers must go by the result and not
    // expect their earlier text to survive.
    EXPECT_EQ(text, COSPRepository::kKeyNotFound);
    EXPECT_FALSE(repository.ReadString("CONFIGURATION", "Sentinel", text));  // reads as missing
    EXPECT_FALSE(repository.ReadString("NOSECTION", "Language", text));

    // A null section or key is refused before the text is touched, unlike a key that is missing.
    text = "untouched";
    EXPECT_FALSE(repository.ReadString(nullptr, "Language", text));
    EXPECT_FALSE(repository.ReadString("CONFIGURATION", nullptr, text));
    EXPECT_EQ(text, "untouched");

    // Another file than the settings file.
    const COSPRepository unset;
    // Without SetPath there is no INI file to read, so the file must be named in the call, as the
    // next one does.
    EXPECT_FALSE(unset.ReadString("PROXY", "Host", text));
    ASSERT_TRUE(unset.ReadString("PROXY", "Host", text, m_ini.c_str()));
    EXPECT_EQ(text, "proxy.example");
    EXPECT_FALSE(unset.ReadString("PROXY", "Host", text, (m_folder / "missing.INI").c_str()));
}

TEST_F(SettingsRepositoryTest, ReadingNumbers)
{
    COSPRepository repository;
    repository.SetPath(m_ini.c_str());
    const struct {
        const char* key;
        BOOL found;
        int32_t value;
    } table[] = {
        {"Count", TRUE, 42},
        {"Negative", TRUE, -17},
        {"Word", TRUE, 0},
        {"Sentinel", FALSE, 99},
        {"Missing", FALSE, 99},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        // Set anew for each row. A key that isn't found leaves the caller's value alone, so it can
        // serve as the default.
        int32_t value = 99;
        // "Count" skips the blank and stops at the letters, giving 42. "Word" has no digits but
        // exists, so it is found with the value 0.
        EXPECT_EQ(repository.ReadInt("CONFIGURATION", row.key, value), row.found);
        EXPECT_EQ(value, row.value);
    }
}

}  // namespace settings_repository_test
